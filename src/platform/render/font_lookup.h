#pragma once

#include <string>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine {

// The installed font files of a family, read from fontconfig (a configuration of its own,
// so that other users of fontconfig in the process are not disturbed): every upright face whose
// family name is `family` or starts with it and a space ("Quicksand Medium" belongs to
// "Quicksand"), in files stb_truetype reads (TrueType or OpenType, not web fonts), nearest weight
// first, the exact family name before longer ones at equal distance.
std::vector<std::string> fontFilesOf(const std::string& family, FontWeight weight);

// Starts listing the installed fonts on a background thread, so that the first lookup finds
// the list ready (reading fontconfig's configuration takes milliseconds). Later calls do nothing.
void prefetchFontList();
// Waits until a list started ahead is done (lookups wait by themselves).
void awaitFontList();

// The file fontconfig picks for a pattern ("sans-serif:bold"), or "": the last resort.
std::string fontFileMatching(const char* pattern);

}  // namespace engine

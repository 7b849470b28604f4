#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The family of the icon font (fonts-material-design-icons-iconfont).
inline constexpr std::string_view kIconFontFamily = "Material Icons";

// The codepoint of a Material icon by its name ("volume_up", "pause", "diamond"), from the
// icon font package's name table; a few common icons are known without it. Read once.
std::optional<uint32_t> iconCodepoint(std::string_view name);
// Starts reading the name table on a background thread, so that the first icon a template
// names finds it read. Later calls do nothing.
void prefetchIconNames();
// Waits until a table started ahead is read (lookups wait by themselves).
void awaitIconNames();

// The characters of a codepoint as UTF-8.
std::string utf8Of(uint32_t codepoint);

}  // namespace engine

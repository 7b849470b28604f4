#pragma once

#include <map>
#include <string>

// Reads a stage's key map text: entries "key;path" separated by "|". The key is a decimal
// integer (surrounding spaces and a sign allowed); the path is the text between the first
// and an optional second ";". A later entry for the same key wins. Empty entries, entries
// without ";" and keys that are not integers are errors. Paths are kept as written (callers
// trim them when they use them).
struct KeyMapResult {
    std::map<int, std::string> dicts;
    std::string error;  // names the entry and what is wrong; empty when the map is good
    bool ok() const { return error.empty(); }
};
KeyMapResult parseKeyMap(const std::string& ds);

// The text without surrounding white space.
std::string trimmed(const std::string& text);

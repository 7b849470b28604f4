/*
 * Turns key map text into a lookup from number to path in one pass from left to right. The first
 * malformed entry ends the pass with an error naming its position, counted from 0, and entries
 * read before it stay in the result.
 */
#include "stage/key_map.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

// The cast matters because std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// std::from_chars accepts a minus but neither a plus nor leading spaces, so both are removed
// first.
bool parseKey(std::string_view text, int& out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12a" stops at the letter and is refused, as is a number too
    // large for int.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string trimmed(const std::string& text) {
    return std::string(trim(text));
}

KeyMapResult parseKeyMap(const std::string& ds) {
    KeyMapResult result;
    if (ds.empty()) {
        result.error = "the key map (ds) is empty";
        return result;
    }
    size_t start = 0;
    // For "1;a|2;b" the first bar is at 3, so the second entry starts at 4 and, having no bar,
    // ends the loop. A trailing bar leaves an empty last entry, which is an error.
    for (int entry = 0;; ++entry) {
        const size_t bar = ds.find('|', start);
        const std::string_view item = std::string_view(ds).substr(
            start, bar == std::string::npos ? std::string::npos : bar - start);
        const std::string where =
            "key map entry " + std::to_string(entry) + " \"" + std::string(item) + "\"";
        if (item.empty()) {
            result.error = where + ": empty entry";
            return result;
        }
        const size_t semi = item.find(';');
        if (semi == std::string_view::npos) {
            result.error = where + ": no ';' between key and path";
            return result;
        }
        int key = 0;
        if (!parseKey(item.substr(0, semi), key)) {
            result.error = where + ": the key is not an integer";
            return result;
        }
        std::string_view path = item.substr(semi + 1);
        if (const size_t second = path.find(';'); second != std::string_view::npos)
            path = path.substr(0, second);
        result.dicts[key] = std::string(path);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return result;
}

/*
 * Resolves icon names to codepoints through a table parsed from the icon font's SCSS file, or
 * through a short built-in list when that yields no entries, and encodes codepoints as UTF-8.
 * prefetchIconNames can start the reading early; iconCodepoint waits for that before it searches
 * the same static table.
 */
#include "platform/widgets/icon_names.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/core/log.h"
#include "platform/task/warm_up.h"

namespace engine {
namespace {

// The icon package's name table: an SCSS map of lines such as  "volume_up": e050,
constexpr const char* kNameTable =
    "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss";

using Table = std::map<std::string, uint32_t, std::less<>>;

Table readTable() {
    Table table;
    std::ifstream in(kNameTable);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        // Each search passes npos on to the next, so one test below rejects a line that lacks a
        // quote or the colon.
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        const size_t colon = close == std::string::npos ? close : line.find(':', close);
        if (colon == std::string::npos) continue;
        const char* hex = line.c_str() + colon + 1;
        char* end = nullptr;
        // strtoul skips leading blanks and stops at the first character that is not a hex digit,
        // so " e050," gives 0xe050.
        const unsigned long cp = std::strtoul(hex, &end, 16);
        if (end == hex || cp == 0 || cp > 0x10FFFF) continue;
        // emplace keeps the first entry when a name occurs twice.
        table.emplace(line.substr(open + 1, close - open - 1), uint32_t(cp));
    }
    if (!table.empty()) return table;
    logWarning(std::string("no icon name table at ") + kNameTable +
               " (install fonts-material-design-icons-iconfont); only common icons are known");
    return {{"add", 0xe145},           {"check", 0xe5ca},       {"close", 0xe5cd},
            {"diamond", 0xead5},       {"fast_rewind", 0xe020}, {"home", 0xe88a},
            {"lock", 0xe897},          {"mobile_off", 0xe201},  {"pause", 0xe034},
            {"play_arrow", 0xe037},    {"replay", 0xe042},      {"settings", 0xe8b8},
            {"shopping_cart", 0xe8cc}, {"skip_next", 0xe044},   {"star", 0xe838},
            {"store", 0xe8d1},         {"vibration", 0xe62d},   {"volume_off", 0xe04f},
            {"volume_up", 0xe050}};
}

const Table& nameTable() {
    // A function-local static is initialised once even when threads race for it, so the warm-up
    // and a direct lookup share one table.
    static const Table table = readTable();
    return table;
}

WarmUp& namesAhead() {
    static WarmUp warm([] { nameTable(); });
    return warm;
}

}  // namespace

std::optional<uint32_t> iconCodepoint(std::string_view name) {
    awaitIconNames();
    const Table& table = nameTable();
    const auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

void prefetchIconNames() {
    namesAhead().start();
}

void awaitIconNames() {
    namesAhead().wait();
}

// The lead byte tells the length and each following byte carries six bits: 0xe050 takes the
// three-byte branch and becomes EE 81 90.
std::string utf8Of(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace engine

/*
 * Brings names into one form so that the shop can compare them.
 */
#include "shop/shop_names.h"

#include <cctype>
#include <string_view>

std::string lowerCase(std::string text) {
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string withoutClone(std::string name) {
    static constexpr std::string_view kClone = "(Clone)";
    for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone))
        name.erase(at, kClone.size());
    return name;
}

/*
 * Reads a template colour, sending strings through a hex parser and other values through the field
 * reader.
 */
#include "platform/widgets/ui_field_names.h"

#include <cctype>

namespace engine {
namespace {

bool parseHexColor(const std::string& text, glm::vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 1, so the short form without alpha digits is opaque.
    glm::vec4 c{1.0f};
    // Seven characters give i = 0..2, nine give 0..3; "#ff8000" becomes 1, 0.502, 0.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int value = 0;
        for (size_t k = 1; k <= 2; ++k) {
            const char ch = char(std::tolower(static_cast<unsigned char>(text[i * 2 + k])));
            if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
            value = value * 16 + (ch <= '9' ? ch - '0' : ch - 'a' + 10);
        }
        c[int(i)] = float(value) / 255.0f;
    }
    // Written only once every digit has passed, so bad text leaves out unchanged.
    out = c;
    return true;
}

}  // namespace

void readColor(FieldReader& r, std::string_view key, glm::vec4& out) {
    const nlohmann::json* v = r.take(key);
    if (!v || r.failed()) return;
    if (v->is_string()) {
        if (!parseHexColor(v->get<std::string>(), out))
            r.fail(r.jsonPath() + "/" + std::string(key),
                   "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        return;
    }
    r(key, out);
}

}  // namespace engine

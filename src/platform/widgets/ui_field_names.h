#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/resources/field_reader.h"

namespace engine {

// Reads an enumeration written by name in a template ("type": "Sliced"); an unknown name
// fails the build with the names that are allowed.
template <class E>
void readEnumName(FieldReader& r, std::string_view key, E& out,
                  std::initializer_list<std::pair<std::string_view, E>> names) {
    if (!r.has(key)) return;
    std::string name;
    r(key, name);
    if (r.failed()) return;
    std::string allowed;
    for (const auto& [n, value] : names) {
        if (n == name) {
            out = value;
            return;
        }
        allowed += (allowed.empty() ? "" : ", ") + std::string(n);
    }
    r.fail(r.jsonPath() + "/" + std::string(key),
           "unknown name '" + name + "' (expected one of " + allowed + ")");
}

// Reads a colour written as [r, g, b, a] (0..1) or as "#rrggbb" / "#rrggbbaa".
void readColor(FieldReader& r, std::string_view key, glm::vec4& out);

}  // namespace engine

#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/resources/field_reader.h"

namespace engine {

// Reads a colour written as [r, g, b, a] (0..1) or as "#rrggbb" / "#rrggbbaa".
void readColor(FieldReader& r, std::string_view key, glm::vec4& out);

}  // namespace engine

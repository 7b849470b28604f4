#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string_view>

namespace engine {

class FieldReader;
struct ElementState;
struct TextStyle;

// A soft drop shadow under a shape or a text, in canvas units: moved by offset (y up), grown
// by spread on every side, faded over blur.
//   { "offset": [0, -4], "blur": 8, "spread": 0, "color": [0, 0, 0, 0.3] }
struct Shadow {
    glm::vec2 offset{0.0f, -4.0f};
    float blur = 8.0f;
    float spread = 0.0f;
    glm::vec4 color{0.0f, 0.0f, 0.0f, 0.3f};

    void readFields(FieldReader& r);
};

// A line along the inside of a shape's edge, or around the glyphs of a text, in canvas units.
//   { "width": 2, "color": [1, 1, 1, 1] }
struct Outline {
    float width = 2.0f;
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};

    void readFields(FieldReader& r);
};

// Reads an optional effect object: present in the template, it is on (with the defaults for
// the keys it leaves out); null switches it off.
template <class Effect>
void readEffect(FieldReader& r, std::string_view key, std::optional<Effect>& out);

// Gives a text style the outline and shadow, in the state's pixels and shade; opacity is
// the text's own alpha, which its effects share.
void addTextEffects(TextStyle& style, const std::optional<Outline>& outline,
                    const std::optional<Shadow>& shadow, const ElementState& state, float opacity);

}  // namespace engine

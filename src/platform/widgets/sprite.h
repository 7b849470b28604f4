#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/resources/image_data.h"

namespace engine {

// A named picture for the user interface: a rectangle of a decoded image, with an optional
// border that stays unscaled when a sliced image stretches it (nine-slice).
//
// Loaded as a resource from content/resources: Resources::load<Sprite>("Sprites/Icons/Gem").
// A PNG (or JPEG) gives a sprite of the whole image named after the file. A description file
// "<path>.sprite.json" beside it takes precedence and may cut a part of any image:
//   { "image": "Sprites/Sheets/Buttons",   (default: the image at the sprite's own path)
//     "rect": [x, y, w, h],                (pixels from the bottom-left; default: all of it)
//     "border": [left, bottom, right, top], (pixels; default none)
//     "name": "Round" }                    (default: the file's name)
// Sprites share the decoded image with Resources::load<ImageData> of the same path.
//
// An icon sprite is a character of an icon font in place of an image, drawn crisp at any
// size (a square that an Image fills as far as its shorter side allows):
//   { "icon": "volume_up",                 (a Material icon name)
//     "font": "Material Icons" }           (default: the icon font)
// so that a button's picture can swap between icons as between images.
struct Sprite {
    std::string name;
    std::shared_ptr<const ImageData> image;
    uint32_t glyph = 0;      // an icon sprite's character (image is null then)
    std::string glyphFont;   // its font family
    glm::vec4 rect{0.0f};    // x, y, width, height in pixels, from the bottom-left corner
    glm::vec4 border{0.0f};  // left, bottom, right, top in pixels

    glm::vec2 size() const { return {rect.z, rect.w}; }
    bool hasBorder() const { return border != glm::vec4(0.0f); }
    bool isIcon() const { return glyph != 0; }
    // The rectangle as image coordinates (u0, v0, u1, v1), v up, for Painter2D::drawQuad.
    glm::vec4 uv() const;
};

// The icon sprite of a Material icon name; null (with the reason in error) for a name the
// icon font does not have.
std::shared_ptr<Sprite> iconSprite(std::string_view icon, std::string& error);

}  // namespace engine

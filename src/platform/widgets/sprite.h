#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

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
struct Sprite {
    std::string name;
    std::shared_ptr<const ImageData> image;
    glm::vec4 rect{0.0f};    // x, y, width, height in pixels, from the bottom-left corner
    glm::vec4 border{0.0f};  // left, bottom, right, top in pixels

    glm::vec2 size() const { return {rect.z, rect.w}; }
    bool hasBorder() const { return border != glm::vec4(0.0f); }
    // The rectangle as image coordinates (u0, v0, u1, v1), v up, for Painter2D::drawQuad.
    glm::vec4 uv() const;
};

}  // namespace engine

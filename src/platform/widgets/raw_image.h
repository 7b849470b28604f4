#pragma once

#include <memory>

#include "platform/widgets/graphic.h"

namespace engine {

class Texture;

// A texture drawn in the element's rectangle: a picture made at run time (a video player's
// or a camera's render texture). Without a texture, or on a painter that cannot sample
// textures, the element shows its colour alone. uvRect is the part of the texture shown
// (u0, v0, u1, v1), v up.
//
// Template fields: Graphic's, "uvRect".
class RawImage : public Graphic {
  public:
    std::shared_ptr<const Texture> texture;
    glm::vec4 uvRect{0, 0, 1, 1};

    void draw(Painter2D& painter, const ElementState& state) override;
    void readFields(FieldReader& r) override;
};

}  // namespace engine

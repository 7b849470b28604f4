#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace engine {

// A full-screen effect on a camera's object. Each rendered frame, while it is enabled (and
// its object active), the camera's picture passes through the effects on its object in
// component order: each reads `source` and writes `destination`, normally with
// Graphics::blit(source, destination, material). An effect that is switched off is
// skipped and leaves the picture as it is.
class ImageEffect : public Component {
  public:
    virtual void onRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
};

// The plain effect: the picture drawn through a material.
// Template: {"type": "MaterialEffect", "material": {"shader": "...", "properties": {...}}}.
class MaterialEffect : public ImageEffect {
  public:
    // This effect's own material (a copy of the one the template names).
    std::shared_ptr<Material> material;

    void onRenderImage(RenderTexture& source, RenderTexture& destination) override;
    void readFields(FieldReader& r) override;
};

}  // namespace engine

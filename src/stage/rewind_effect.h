#pragma once

#include <memory>

#include "platform/render/image_effect.h"

// The rewind's screen effect on the camera: the picture as a video tape being rewound. Each
// rendered frame while it is switched on, it shakes the material's properties at random
// (noise offsets, a rare roll of the picture, colour fringes that fade and flare up again,
// now and then a bent frame) and draws the picture through it.
//
//   {"type": "rewindEffect"}                                    the material made at creation
//   {"type": "rewindEffect", "_material": {"shader": "..."}}    this one, used unchanged
class rewindEffect : public engine::ImageEffect {
  public:
    // The effect's material; made from "Custom/RewindEffect" when the component is created
    // without one. Null only when that shader is missing (the picture then passes unchanged).
    std::shared_ptr<engine::Material> _material;

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;
    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;

  private:
    // The random changes of one frame.
    void shake(engine::Material& m);
};

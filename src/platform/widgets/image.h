#pragma once

#include <memory>

#include "platform/widgets/graphic.h"
#include "platform/widgets/sprite.h"

namespace engine {

// A sprite (or a plain colour without one) drawn in the element's rectangle.
//   Simple: the sprite stretched over the rectangle.
//   Sliced: a sprite with a border keeps its border unscaled (nine-slice); the border shrinks
//           only when the rectangle is smaller than the two borders.
//   Filled: fillAmount (0..1) of the rectangle is drawn from its left edge, the sprite cut,
//           not squeezed (a horizontal bar).
// preserveAspect fits a Simple or Filled sprite's aspect ratio inside the rectangle, keeping
// the rectangle's pivot in place. An override sprite (set by a button's sprite swap) is
// drawn in place of the sprite while present.
//
// Template fields: Graphic's, "sprite" (resource path), "imageType" ("Simple", "Sliced",
// "Filled"), "fillAmount", "preserveAspect".
// Animation channels: Graphic's and "fillAmount".
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void setFillAmount(float amount);

    const std::shared_ptr<const Sprite>& overrideSprite() const { return overrideSprite_; }
    void setOverrideSprite(std::shared_ptr<const Sprite> s) { overrideSprite_ = std::move(s); }
    // The sprite drawn now: the override, else the sprite (may be null).
    const Sprite* activeSprite() const;

    void draw(Painter2D& painter, const ElementFrame& frame, const UiRect& clip) override;
    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;

  private:
    void drawSliced(Painter2D& painter, const Sprite& s, const UiRect& rect, glm::vec2 pxPerUnit,
                    const glm::vec4& colour, const UiRect& clip) const;

    float fillAmount_ = 1.0f;
    std::shared_ptr<const Sprite> overrideSprite_;
};

}  // namespace engine

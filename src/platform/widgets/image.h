#pragma once

#include <memory>
#include <optional>

#include "platform/widgets/graphic.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/ui_effects.h"

namespace engine {

// A sprite (or a plain colour without one) drawn in the element's rectangle.
//   Simple: the sprite stretched over the rectangle.
//   Sliced: a sprite with a border keeps its border unscaled (nine-slice); the border shrinks
//           only when the rectangle is smaller than the two borders.
//   Filled: fillAmount (0..1) of the rectangle is drawn from its left edge, the sprite cut,
//           not squeezed (a horizontal bar). With fillStyle "Shrink" a rounded shape is
//           drawn whole over that part instead, so its right end stays round.
// preserveAspect fits a Simple or Filled sprite's aspect ratio inside the rectangle, keeping
// the rectangle's pivot in place. An override sprite (set by a button's sprite swap) is
// drawn in place of the sprite while present.
//
// Shape: with a corner radius, a border, a shadow or a top colour the rectangle is a soft
// rounded shape (smooth at any size; the radius is kept within half the shorter side, so a
// large one makes a pill or, on a square, a circle) with the sprite, if any, inside it.
// The fill is a vertical gradient from color (bottom) to topColor. Sliced sprites ignore
// the shape options.
//
// Icons: an icon sprite is drawn as its glyph, as large as the rectangle's shorter side,
// centred; shadow and border become the glyph's shadow and outline.
//
// Template fields: Graphic's, "sprite" (resource path), "icon" (a Material icon name, in
// place of a sprite), "imageType" ("Simple", "Sliced", "Filled"), "fillAmount",
// "fillStyle" ("Cut", "Shrink"), "preserveAspect", "cornerRadius" (canvas units),
// "topColor" (colour), "border" ({"width", "color"}), "shadow" ({"offset", "blur",
// "spread", "color"}); border and shadow may be null (off).
// Animation channels: Graphic's, "fillAmount" and "cornerRadius".
class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillStyle { Cut, Shrink };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    FillStyle fillStyle = FillStyle::Cut;
    bool preserveAspect = false;
    float cornerRadius = 0.0f;
    std::optional<glm::vec4> topColor;
    std::optional<Outline> border;
    std::optional<Shadow> shadow;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void setFillAmount(float amount);

    const std::shared_ptr<const Sprite>& overrideSprite() const { return overrideSprite_; }
    void setOverrideSprite(std::shared_ptr<const Sprite> s) { overrideSprite_ = std::move(s); }
    // The sprite drawn now: the override, else the sprite (may be null).
    const Sprite* activeSprite() const;
    // Drawn as a rounded shape (see above) rather than a plain quad.
    bool isShaped() const { return cornerRadius > 0 || border || shadow || topColor; }

    void draw(Painter2D& painter, const ElementState& state) override;
    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;

  private:
    void drawSliced(Painter2D& painter, const Sprite& s, const UiRect& rect, glm::vec2 pxPerUnit,
                    const glm::vec4& colour, const UiRect& clip) const;
    void drawShape(Painter2D& painter, UiRect rect, const glm::vec4& colour, const Sprite* s,
                   const ElementState& state) const;
    void drawIcon(Painter2D& painter, const UiRect& rect, const glm::vec4& colour, const Sprite& s,
                  const ElementState& state) const;

    float fillAmount_ = 1.0f;
    std::shared_ptr<const Sprite> overrideSprite_;
};

}  // namespace engine

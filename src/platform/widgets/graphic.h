#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "platform/core/animatable.h"
#include "platform/core/component.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

class Painter2D;
struct ImageData;

// Base of the drawn elements (Image, Text). The drawn colour is color times a tint that
// buttons set for their pressed and disabled looks, shaded by the groups above (alpha, grey).
// A graphic that is a raycast target takes pointer hits over its whole rectangle, also where
// it is transparent or rounded off.
//
// Template fields: "color" ([r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"),
// "raycastTarget".
// Animation channels: "color.r", "color.g", "color.b", "color.a".
class Graphic : public Component, public Animatable {
  public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    const glm::vec4& tint() const { return tint_; }
    void setTint(const glm::vec4& tint) { tint_ = tint; }
    glm::vec4 drawColor() const { return color * tint_; }

    // Draws the element into its frame, cut to the clip (screen pixels), shaded by the state.
    // Called by the canvas.
    virtual void draw(Painter2D& painter, const ElementState& state) = 0;

    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;

  private:
    glm::vec4 tint_{1.0f};
};

// Draws a textured rectangle cut to clip. fill keeps that fraction of the rectangle from the
// left; uv maps the image part as Painter2D::drawQuad does. An uncut rectangle reaches the
// painter unchanged (with its fill); a cut one is drawn filled and with its uv trimmed.
void drawClippedQuad(Painter2D& painter, UiRect rect, const glm::vec4& colour,
                     const ImageData* image, glm::vec4 uv, float fill, const UiRect& clip);

}  // namespace engine

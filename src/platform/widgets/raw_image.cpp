/*
 * Draws a texture, or a plain quad without one, in the element's rectangle, cutting rectangle and
 * texture coordinates to the clip itself before calling the painter.
 */
#include "platform/widgets/raw_image.h"

#include "platform/render/painter2d.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(RawImage, "RawImage");

void RawImage::draw(Painter2D& painter, const ElementState& state) {
    const glm::vec4 colour = state.shade(drawColor());
    const UiRect rect = state.frame.screen();
    // An empty rectangle must leave here, as its size is a divisor below.
    if (colour.a <= 0.0f || rect.empty()) return;
    const UiRect cut = rect.intersect(state.clip);
    if (cut.empty()) return;
    // The part of the picture that stays inside the clip.
    const glm::vec2 t0 = (cut.min - rect.min) / rect.size();
    const glm::vec2 t1 = (cut.max - rect.min) / rect.size();
    const glm::vec2 uvMin{uvRect.x, uvRect.y}, uvSpan{uvRect.z - uvRect.x, uvRect.w - uvRect.y};
    // Clipping off the left quarter gives t0.x 0.25, so a uvRect running from 0.5 to 1 in x starts
    // at 0.625.
    const glm::vec2 a = uvMin + uvSpan * t0, b = uvMin + uvSpan * t1;
    if (texture)
        painter.drawTexture(cut.min, cut.max, colour, *texture, {a.x, a.y, b.x, b.y});
    else
        painter.drawQuad(cut.min, cut.max, colour);
}

void RawImage::readFields(FieldReader& r) {
    Graphic::readFields(r);
    r("uvRect", uvRect);
}

}  // namespace engine

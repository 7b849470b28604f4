/*
 * Reads and animates a graphic's colour, and draws quads cut to a clip rectangle with their
 * texture coordinates cut in step, so the visible part of a picture neither shifts nor stretches.
 */
#include "platform/widgets/graphic.h"

#include "platform/render/painter2d.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/ui_field_names.h"

namespace engine {

void Graphic::readFields(FieldReader& r) {
    readColor(r, "color", color);
    r("raycastTarget", raycastTarget);
}

bool Graphic::setAnimatedValue(std::string_view channel, float value) {
    if (channel == "color.r")
        color.r = value;
    else if (channel == "color.g")
        color.g = value;
    else if (channel == "color.b")
        color.b = value;
    else if (channel == "color.a")
        color.a = value;
    else
        return false;
    return true;
}

void drawClippedQuad(Painter2D& painter, UiRect rect, const glm::vec4& colour,
                     const ImageData* image, glm::vec4 uv, float fill, const UiRect& clip) {
    if (rect.empty() || fill <= 0.0f) return;
    if (clip.containsRect(rect)) {
        painter.drawQuad(rect.min, rect.max, colour, image, uv, fill);
        return;
    }
    // The fill is applied before clipping because it measures the whole rectangle: at width 100
    // and fill 0.4, the right edge moves to 40 and a 0..1 texture span ends at 0.4.
    if (fill < 1.0f) {
        rect.max.x = rect.min.x + rect.width() * fill;
        uv.z = uv.x + (uv.z - uv.x) * fill;
    }
    const UiRect cut = rect.intersect(clip);
    if (cut.empty()) return;
    // The cut's corners as fractions of the rectangle: for x from 0 to 100 cut to 25..100, t0.x is
    // 0.25 and t1.x is 1, so a 0..1 span becomes 0.25..1.
    const glm::vec2 t0 = (cut.min - rect.min) / rect.size();
    const glm::vec2 t1 = (cut.max - rect.min) / rect.size();
    const glm::vec2 uvMin{uv.x, uv.y}, uvSpan{uv.z - uv.x, uv.w - uv.y};
    const glm::vec2 a = uvMin + uvSpan * t0, b = uvMin + uvSpan * t1;
    painter.drawQuad(cut.min, cut.max, colour, image, {a.x, a.y, b.x, b.y}, 1.0f);
}

}  // namespace engine

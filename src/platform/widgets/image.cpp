#include "platform/widgets/image.h"

#include <algorithm>

#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Image, "Image");

namespace {

// The largest rectangle of the sprite's aspect inside rect, the pivot point kept in place.
UiRect fitAspect(UiRect rect, glm::vec2 spriteSize, glm::vec2 pivot) {
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.empty()) return rect;
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.width() / rect.height();
    if (rectRatio > spriteRatio) {
        const float w = rect.height() * spriteRatio;
        rect.min.x += (rect.width() - w) * pivot.x;
        rect.max.x = rect.min.x + w;
    } else {
        const float h = rect.width() / spriteRatio;
        rect.min.y += (rect.height() - h) * pivot.y;
        rect.max.y = rect.min.y + h;
    }
    return rect;
}

}  // namespace

void Image::setFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

const Sprite* Image::activeSprite() const {
    return overrideSprite_ ? overrideSprite_.get() : sprite.get();
}

void Image::draw(Painter2D& painter, const ElementFrame& frame, const UiRect& clip) {
    const glm::vec4 colour = drawColor();
    if (colour.a <= 0.0f) return;
    UiRect rect = frame.screen();
    const Sprite* s = activeSprite();
    if (type == Type::Sliced && s && s->hasBorder()) {
        drawSliced(painter, *s, rect, glm::abs(frame.scale), colour, clip);
        return;
    }
    if (s && preserveAspect) {
        const glm::vec2 size = frame.local.size();
        const glm::vec2 pivot =
            size.x > 0 && size.y > 0 ? -frame.local.min / size : glm::vec2(0.5f);
        rect = fitAspect(rect, s->size(), pivot);
    }
    const float fill = type == Type::Filled ? fillAmount_ : 1.0f;
    drawClippedQuad(painter, rect, colour, s ? s->image.get() : nullptr,
                    s ? s->uv() : glm::vec4(0, 0, 1, 1), fill, clip);
}

void Image::drawSliced(Painter2D& painter, const Sprite& s, const UiRect& rect, glm::vec2 pxPerUnit,
                       const glm::vec4& colour, const UiRect& clip) const {
    // Border widths on the screen (sprite pixels are canvas units), shrunk to fit.
    glm::vec2 low = glm::vec2(s.border.x, s.border.y) * pxPerUnit;
    glm::vec2 high = glm::vec2(s.border.z, s.border.w) * pxPerUnit;
    for (int axis = 0; axis < 2; ++axis) {
        const float total = low[axis] + high[axis], room = rect.size()[axis];
        if (total > room && total > 0) {
            low[axis] *= room / total;
            high[axis] *= room / total;
        }
    }
    const float xs[4] = {rect.min.x, rect.min.x + low.x, rect.max.x - high.x, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + low.y, rect.max.y - high.y, rect.max.y};
    const glm::vec4 uv = s.uv();
    const glm::vec2 imageSize = s.image ? glm::vec2(s.image->width, s.image->height) : s.size();
    const float us[4] = {uv.x, uv.x + s.border.x / imageSize.x, uv.z - s.border.z / imageSize.x,
                         uv.z};
    const float vs[4] = {uv.y, uv.y + s.border.y / imageSize.y, uv.w - s.border.w / imageSize.y,
                         uv.w};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            drawClippedQuad(painter, {{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}}, colour,
                            s.image.get(), {us[col], vs[row], us[col + 1], vs[row + 1]}, 1.0f,
                            clip);
}

void Image::readFields(FieldReader& r) {
    Graphic::readFields(r);
    r("sprite", sprite);
    r("imageType", type,
      {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}});
    r("preserveAspect", preserveAspect);
    float fill = fillAmount_;
    r("fillAmount", fill);
    setFillAmount(fill);
}

bool Image::setAnimatedValue(std::string_view channel, float value) {
    if (channel == "fillAmount") {
        setFillAmount(value);
        return true;
    }
    return Graphic::setAnimatedValue(channel, value);
}

}  // namespace engine

/*
 * Draws an element's rectangle as an icon glyph, a nine-slice sprite, a rounded shape or a plain
 * quad. draw shades the colour and tries these paths in that order, the first match winning, so an
 * icon ignores the image type and a sliced sprite ignores the shape options. The sliced and plain
 * paths go through drawClippedQuad, while the shaped path hands its clip to the painter. Template
 * values and animation both set the fill through setFillAmount, which keeps it in range.
 */
#include "platform/widgets/image.h"

#include <algorithm>

#include "platform/render/painter2d.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/icon_names.h"
#include "platform/widgets/ui_field_names.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Image, "Image");

namespace {

// The largest rectangle of the sprite's aspect inside rect, the pivot point kept in place.
UiRect fitAspect(UiRect rect, glm::vec2 spriteSize, glm::vec2 pivot) {
    // Guards the divisions below; without a usable size the rectangle is returned as it came.
    if (spriteSize.x <= 0 || spriteSize.y <= 0 || rect.empty()) return rect;
    const float spriteRatio = spriteSize.x / spriteSize.y;
    const float rectRatio = rect.width() / rect.height();
    // A square sprite in a 200 by 100 rectangle keeps the height and gets width 100; with pivot.x
    // 0.5 the left edge moves in by 50.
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

glm::vec4 asClip(const UiRect& r) {
    return {r.min.x, r.min.y, r.max.x, r.max.y};
}

}  // namespace

void Image::setFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

const Sprite* Image::activeSprite() const {
    // The pointer is borrowed from the shared pointer held here, so it must not be kept past a
    // change of sprite.
    return overrideSprite_ ? overrideSprite_.get() : sprite.get();
}

void Image::draw(Painter2D& painter, const ElementState& state) {
    const glm::vec4 colour = state.shade(drawColor());
    // Tests the body colour alone, so a fully transparent element draws no shadow or border
    // either.
    if (colour.a <= 0.0f) return;
    const ElementFrame& frame = state.frame;
    UiRect rect = frame.screen();
    const Sprite* s = activeSprite();
    if (s && s->isIcon()) {
        drawIcon(painter, rect, colour, *s, state);
        return;
    }
    // A sliced sprite without a border falls through and is drawn like a simple one.
    if (type == Type::Sliced && s && s->hasBorder()) {
        drawSliced(painter, *s, rect, glm::abs(frame.scale), colour, state.clip);
        return;
    }
    if (s && preserveAspect) {
        const glm::vec2 size = frame.local.size();
        // The local rectangle is measured from the pivot, so its negated minimum over its size
        // gives the pivot as a fraction: min.x -25 with width 100 is 0.25. An empty rectangle
        // falls back to the centre to avoid dividing by zero.
        const glm::vec2 pivot =
            size.x > 0 && size.y > 0 ? -frame.local.min / size : glm::vec2(0.5f);
        rect = fitAspect(rect, s->size(), pivot);
    }
    if (isShaped()) {
        drawShape(painter, rect, colour, s, state);
        return;
    }
    const float fill = type == Type::Filled ? fillAmount_ : 1.0f;
    drawClippedQuad(painter, rect, colour, s ? s->image.get() : nullptr,
                    s ? s->uv() : glm::vec4(0, 0, 1, 1), fill, state.clip);
}

void Image::drawShape(Painter2D& painter, UiRect rect, const glm::vec4& colour, const Sprite* s,
                      const ElementState& state) const {
    const float px = state.pixelsPerUnit();
    // The element's own alpha, tint included. It is multiplied into the shadow and border colours,
    // which would otherwise not fade together with the body.
    const float opacity = drawColor().a;
    glm::vec4 clip = asClip(state.clip);
    if (type == Type::Filled) {
        // A rectangle from x 10, 200 wide, filled to 0.25 ends at 60. Shrink moves the shape's own
        // edge there, while Cut only narrows the clip, so shape and shadow keep their size and end
        // in a straight cut.
        const float right = rect.min.x + rect.width() * fillAmount_;
        if (fillStyle == FillStyle::Shrink)
            rect.max.x = right;
        else
            clip.z = std::min(clip.z, right);
    }
    // Comes before the shadow, so a fill of 0 leaves no shadow behind.
    if (rect.empty() || clip.z <= clip.x || clip.w <= clip.y) return;
    if (shadow && shadow->color.a > 0) {
        RoundedRect sh;
        const glm::vec2 offset = shadow->offset * px, grow(shadow->spread * px);
        sh.min = rect.min + offset - grow;
        sh.max = rect.max + offset + grow;
        // The radius grows by the same spread as the sides, which keeps the shadow's corners
        // concentric with the body's.
        sh.radius = (cornerRadius + shadow->spread) * px;
        sh.softness = shadow->blur * px * 0.5f;
        sh.bottomColour = state.shade(shadow->color);
        sh.bottomColour.a *= opacity;
        sh.topColour = sh.bottomColour;
        sh.clip = clip;
        // Drawn before the body so that the body covers it.
        painter.drawRoundedRect(sh);
    }
    RoundedRect body;
    body.min = rect.min;
    body.max = rect.max;
    body.radius = cornerRadius * px;
    body.bottomColour = colour;
    // The tint is applied by hand because topColor replaces color, and drawColor has put the tint
    // into the bottom colour only.
    body.topColour = topColor ? state.shade(*topColor * tint()) : colour;
    if (border && border->width > 0) {
        body.borderWidth = border->width * px;
        body.borderColour = state.shade(border->color);
        body.borderColour.a *= opacity;
    }
    if (s && s->image) {
        body.image = s->image.get();
        body.uv = s->uv();
    }
    body.clip = clip;
    painter.drawRoundedRect(body);
}

void Image::drawIcon(Painter2D& painter, const UiRect& rect, const glm::vec4& colour,
                     const Sprite& s, const ElementState& state) const {
    if (rect.empty() || rect.intersect(state.clip).empty()) return;
    TextStyle style;
    style.face = {s.glyphFont, FontWeight::Regular};
    style.size = std::min(rect.width(), rect.height());
    style.colour = colour;
    style.align = TextAlign::Center;
    addTextEffects(style, border, shadow, state, drawColor().a);
    painter.drawText(utf8Of(s.glyph), rect.min, rect.max, style);
}

void Image::drawSliced(Painter2D& painter, const Sprite& s, const UiRect& rect, glm::vec2 pxPerUnit,
                       const glm::vec4& colour, const UiRect& clip) const {
    // Border widths on the screen (sprite pixels are canvas units), shrunk to fit.
    glm::vec2 low = glm::vec2(s.border.x, s.border.y) * pxPerUnit;
    glm::vec2 high = glm::vec2(s.border.z, s.border.w) * pxPerUnit;
    for (int axis = 0; axis < 2; ++axis) {
        const float total = low[axis] + high[axis], room = rect.size()[axis];
        // With room for 30 and borders of 20 and 40 both are halved to 10 and 20, so they keep
        // their proportion and the middle part shrinks to nothing.
        if (total > room && total > 0) {
            low[axis] *= room / total;
            high[axis] *= room / total;
        }
    }
    const float xs[4] = {rect.min.x, rect.min.x + low.x, rect.max.x - high.x, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + low.y, rect.max.y - high.y, rect.max.y};
    const glm::vec4 uv = s.uv();
    const glm::vec2 imageSize = s.image ? glm::vec2(s.image->width, s.image->height) : s.size();
    // Texture cuts use the sprite's unshrunk border, so a border squeezed on the screen still
    // shows its whole picture. The divisor is the full image's size, because uv addresses the
    // image and not the sprite's part of it.
    const float us[4] = {uv.x, uv.x + s.border.x / imageSize.x, uv.z - s.border.z / imageSize.x,
                         uv.z};
    const float vs[4] = {uv.y, uv.y + s.border.y / imageSize.y, uv.w - s.border.w / imageSize.y,
                         uv.w};
    // Neighbouring cells share their grid lines, so they meet without gaps or overlap.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            drawClippedQuad(painter, {{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}}, colour,
                            s.image.get(), {us[col], vs[row], us[col + 1], vs[row + 1]}, 1.0f,
                            clip);
}

void Image::readFields(FieldReader& r) {
    Graphic::readFields(r);
    r("sprite", sprite);
    if (r.has("icon")) {
        if (r.has("sprite"))
            return r.fail(r.jsonPath() + "/icon", "give a sprite or an icon, not both");
        std::string name, error;
        r("icon", name);
        // Stops at a name that could not be read, so the reader's own error stands and no lookup
        // is made with it.
        if (r.failed()) return;
        sprite = iconSprite(name, error);
        if (!sprite) return r.fail(r.jsonPath() + "/icon", error);
    }
    r("imageType", type,
      {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}});
    r("fillStyle", fillStyle, {{"Cut", FillStyle::Cut}, {"Shrink", FillStyle::Shrink}});
    r("preserveAspect", preserveAspect);
    // Read into a local that starts at the current value, so the result passes through the clamp
    // in setFillAmount.
    float fill = fillAmount_;
    r("fillAmount", fill);
    setFillAmount(fill);
    r("cornerRadius", cornerRadius);
    if (r.has("topColor")) {
        glm::vec4 top = topColor.value_or(color);
        readColor(r, "topColor", top);
        topColor = top;
    }
    readEffect(r, "border", border);
    readEffect(r, "shadow", shadow);
}

bool Image::setAnimatedValue(std::string_view channel, float value) {
    if (channel == "fillAmount") {
        setFillAmount(value);
        return true;
    }
    if (channel == "cornerRadius") {
        cornerRadius = value;
        return true;
    }
    // Channels not handled here go to the base class, whose result tells whether the name was
    // known.
    return Graphic::setAnimatedValue(channel, value);
}

}  // namespace engine

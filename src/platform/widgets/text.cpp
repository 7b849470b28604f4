/*
 * Draws a block of text in the element's rectangle, broken into lines at newlines and, with wrap
 * on, at spaces. Drawing scales the font size to screen pixels, fetches the lines for that size
 * and width, places the block vertically and hands each line to the painter with its own box. The
 * broken lines are cached with the inputs that shaped them, so an unchanged text is not measured
 * again in the next frame.
 */
#include "platform/widgets/text.h"

#include <cmath>

#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Text, "Text");

namespace {

// Yields at least one line: an empty string gives one empty line, and a newline at the end gives
// an empty last line.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = s.find('\n', start);
        lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

}  // namespace

// Keeps one layout, reused only if each input matches. The returned reference points into that
// cache, so the next call with other inputs overwrites it.
const std::vector<std::string>& Text::layoutLines(Painter2D& painter, float pixelSize,
                                                  float width) const {
    Layout& l = layout_;
    if (l.painter == &painter && l.pixelSize == pixelSize && l.width == width && l.wrap == wrap &&
        l.font == font && l.text == text)
        return l.lines;
    l.painter = &painter;
    l.text = text;
    l.font = font;
    l.pixelSize = pixelSize;
    l.width = width;
    l.wrap = wrap;
    std::vector<std::string>& out = l.lines;
    out.clear();
    for (const std::string& paragraph : splitLines(text)) {
        // A paragraph that fits is kept as written, spaces included.
        if (!wrap || painter.measureText(paragraph, font, pixelSize) <= width) {
            out.push_back(paragraph);
            continue;
        }
        std::string line;
        size_t start = 0;
        // The end position itself is allowed, so a trailing space yields one last empty word. Each
        // pass moves start beyond the space it found, and past the last word start becomes size +
        // 1, which ends the loop.
        while (start <= paragraph.size()) {
            size_t end = paragraph.find(' ', start);
            if (end == std::string::npos) end = paragraph.size();
            const std::string word = paragraph.substr(start, end - start);
            const std::string longer = line.empty() ? word : line + " " + word;
            // Greedy filling: if "aa bb" fits but "aa bb cc" does not, the lines are "aa bb" and
            // "cc". The test for an empty line lets a single word wider than the rectangle stand
            // on its own line, uncut.
            if (!line.empty() && painter.measureText(longer, font, pixelSize) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            start = end + 1;
        }
        // The loop pushes a line only when the next word overflows it, so the last one is still
        // pending here.
        out.push_back(line);
    }
    return out;
}

void Text::draw(Painter2D& painter, const ElementState& state) {
    const glm::vec4 colour = state.shade(drawColor());
    const UiRect rect = state.frame.screen();
    // Leaves before any measuring when nothing would show: a transparent colour, no text, or a
    // rectangle wholly outside the clip.
    if (colour.a <= 0.0f || text.empty() || rect.intersect(state.clip).empty()) return;
    // The absolute value keeps the font size positive when the element is flipped by a negative
    // scale.
    const float pixelSize = fontSize * std::abs(state.frame.scale.y);
    TextStyle style;
    style.face = font;
    style.size = pixelSize;
    style.colour = colour;
    style.align = align;
    addTextEffects(style, outline, shadow, state, drawColor().a);
    const float lineHeight = pixelSize * lineSpacing;
    const std::vector<std::string>& lines = layoutLines(painter, pixelSize, rect.width());
    const float block = lineHeight * float(lines.size());
    // The y axis points up, so lines are laid from the top downwards. In a rectangle from 0 to
    // 100, two lines of height 20 make a block of 40; Middle starts at 50 + 20 = 70, and the boxes
    // are 50 to 70 and 30 to 50. A block taller than the rectangle is not shortened here.
    float top = rect.max.y;
    if (verticalAlign == VerticalAlign::Middle) top = rect.center().y + block * 0.5f;
    if (verticalAlign == VerticalAlign::Lower) top = rect.min.y + block;
    for (const std::string& line : lines) {
        if (!line.empty())
            painter.drawText(line, {rect.min.x, top - lineHeight}, {rect.max.x, top}, style);
        // Empty lines are not drawn but still take up their height.
        top -= lineHeight;
    }
}

void Text::readFields(FieldReader& r) {
    Graphic::readFields(r);
    r("text", text);
    r("font", font.family);
    r("fontWeight", font.weight,
      {{"Light", FontWeight::Light},
       {"Regular", FontWeight::Regular},
       {"Medium", FontWeight::Medium},
       {"SemiBold", FontWeight::SemiBold},
       {"Bold", FontWeight::Bold}});
    r("fontSize", fontSize);
    r("wrap", wrap);
    r("lineSpacing", lineSpacing);
    using V = VerticalAlign;
    using H = TextAlign;
    // One template field sets both directions, so they travel as a pair that starts from the
    // current values and is split again below. The short names "Left", "Center" and "Right" mean
    // the vertical middle.
    std::pair<V, H> anchor{verticalAlign, align};
    r("alignment", anchor,
      {{"UpperLeft", {V::Upper, H::Left}},
       {"UpperCenter", {V::Upper, H::Center}},
       {"UpperRight", {V::Upper, H::Right}},
       {"MiddleLeft", {V::Middle, H::Left}},
       {"MiddleCenter", {V::Middle, H::Center}},
       {"MiddleRight", {V::Middle, H::Right}},
       {"LowerLeft", {V::Lower, H::Left}},
       {"LowerCenter", {V::Lower, H::Center}},
       {"LowerRight", {V::Lower, H::Right}},
       {"Left", {V::Middle, H::Left}},
       {"Center", {V::Middle, H::Center}},
       {"Right", {V::Middle, H::Right}}});
    verticalAlign = anchor.first;
    align = anchor.second;
    readEffect(r, "outline", outline);
    readEffect(r, "shadow", shadow);
}

bool Text::setAnimatedValue(std::string_view channel, float value) {
    if (channel == "fontSize") {
        // No cache needs clearing: the next draw computes another pixelSize, which no longer
        // matches the stored layout, and wraps again.
        fontSize = value;
        return true;
    }
    return Graphic::setAnimatedValue(channel, value);
}

}  // namespace engine

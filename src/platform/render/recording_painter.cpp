/*
 * Turns each draw call into a PaintCommand appended to commands_ in call order, or drops it at
 * once while recording is off. Measuring ignores that switch, so widths come out the same either
 * way. Image pointers are stored as given, so an image must outlive any use of the command naming
 * it.
 */
#include "platform/render/recording_painter.h"

#include "platform/render/font.h"

namespace engine {

void RecordingPainter::drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour,
                                const ImageData* image, glm::vec4 uv, float fill) {
    if (!records_) return;
    PaintCommand c;
    c.kind = PaintCommand::Kind::Quad;
    c.min = min;
    c.max = max;
    c.colour = colour;
    c.image = image;
    c.uv = uv;
    c.fill = std::clamp(fill, 0.0f, 1.0f);
    commands_.push_back(std::move(c));
}

void RecordingPainter::drawRoundedRect(const RoundedRect& shape) {
    if (!records_) return;
    PaintCommand c;
    c.kind = PaintCommand::Kind::Shape;
    c.min = shape.min;
    c.max = shape.max;
    // The common colour field can hold only one colour; the complete shape is kept in c.shape.
    c.colour = shape.bottomColour;
    c.image = shape.image;
    c.uv = shape.uv;
    c.shape = shape;
    commands_.push_back(std::move(c));
}

void RecordingPainter::drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                                const TextStyle& style) {
    if (!records_) return;
    PaintCommand c;
    c.kind = PaintCommand::Kind::Text;
    c.min = min;
    c.max = max;
    c.colour = style.colour;
    // Copied, because the view may dangle once the caller returns.
    c.text = std::string(text);
    c.fontSize = style.size;
    c.align = style.align;
    c.style = style;
    commands_.push_back(std::move(c));
}

float RecordingPainter::measureText(std::string_view text, const FontFace& face, float size) {
    return Font::face(face).measure(text, size);
}

}  // namespace engine

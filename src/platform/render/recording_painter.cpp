#include "platform/render/recording_painter.h"

#include "platform/render/font.h"

namespace engine {

void RecordingPainter::drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour,
                                const ImageData* image, glm::vec4 uv, float fill) {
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

void RecordingPainter::drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                                glm::vec4 colour, TextAlign align) {
    PaintCommand c;
    c.kind = PaintCommand::Kind::Text;
    c.min = min;
    c.max = max;
    c.colour = colour;
    c.text = std::string(text);
    c.fontSize = fontSize;
    c.align = align;
    commands_.push_back(std::move(c));
}

float RecordingPainter::measureText(std::string_view text, float fontSize) {
    return Font::ui().measure(text, fontSize);
}

}  // namespace engine

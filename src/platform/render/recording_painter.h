#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine {

// One call made on a Painter2D.
struct PaintCommand {
    enum class Kind { Quad, Shape, Text };
    Kind kind = Kind::Quad;
    glm::vec2 min{0}, max{0};
    glm::vec4 colour{1};                // quads and text; a shape's bottom colour
    const ImageData* image = nullptr;   // quads and shapes
    glm::vec4 uv{0, 0, 1, 1};           // quads and shapes
    float fill = 1;                     // quads
    RoundedRect shape;                  // shapes
    std::string text;                   // text
    float fontSize = 0;                 // text
    TextAlign align = TextAlign::Left;  // text
    TextStyle style;                    // text
};

// The painter of headless runs: keeps what would have been drawn in the last overlay pass,
// in call order, and measures text with the fonts exactly as the window does.
class RecordingPainter : public Painter2D {
  public:
    using Painter2D::drawText;
    using Painter2D::measureText;
    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const ImageData* image,
                  glm::vec4 uv, float fill) override;
    void drawRoundedRect(const RoundedRect& shape) override;
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                  const TextStyle& style) override;
    float measureText(std::string_view text, const FontFace& face, float size) override;

    // Off: calls are measured and answered but nothing is recorded.
    void setRecords(bool records) { records_ = records; }
    bool discardsDrawing() const override { return !records_; }

    void clear() { commands_.clear(); }
    const std::vector<PaintCommand>& commands() const { return commands_; }

  private:
    std::vector<PaintCommand> commands_;
    bool records_ = true;
};

}  // namespace engine

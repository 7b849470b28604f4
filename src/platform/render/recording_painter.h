#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/render/painter2d.h"

namespace engine {

// One call made on a Painter2D.
struct PaintCommand {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    glm::vec2 min{0}, max{0};
    glm::vec4 colour{1};
    const ImageData* image = nullptr;   // quads
    glm::vec4 uv{0, 0, 1, 1};           // quads
    float fill = 1;                     // quads
    std::string text;                   // text
    float fontSize = 0;                 // text
    TextAlign align = TextAlign::Left;  // text
};

// The painter of headless runs: keeps what would have been drawn in the last overlay pass,
// in call order, and measures text with the UI font exactly as the window does.
class RecordingPainter : public Painter2D {
  public:
    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const ImageData* image,
                  glm::vec4 uv, float fill) override;
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                  glm::vec4 colour, TextAlign align) override;
    float measureText(std::string_view text, float fontSize) override;

    void clear() { commands_.clear(); }
    const std::vector<PaintCommand>& commands() const { return commands_; }

  private:
    std::vector<PaintCommand> commands_;
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "platform/render/painter2d.h"

// Records what a canvas draws. Text is measured at half the font size per character.
class RecordingPainter : public engine::Painter2D {
  public:
    struct Quad {
        glm::vec2 min, max;
        glm::vec4 colour;
        const engine::ImageData* image;
        glm::vec4 uv;
        float fill;
    };
    struct Label {
        std::string text;
        glm::vec2 min, max;
        float fontSize;
        glm::vec4 colour;
        engine::TextAlign align;
    };
    // Every call in order: quads and labels by index into their lists.
    std::vector<Quad> quads;
    std::vector<Label> labels;

    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const engine::ImageData* image,
                  glm::vec4 uv, float fill) override {
        quads.push_back({min, max, colour, image, uv, fill});
    }
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                  glm::vec4 colour, engine::TextAlign align) override {
        labels.push_back({std::string(text), min, max, fontSize, colour, align});
    }
    float measureText(std::string_view text, float fontSize) override {
        return float(text.size()) * fontSize * 0.5f;
    }
    void clear() {
        quads.clear();
        labels.clear();
    }
};

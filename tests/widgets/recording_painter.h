/*
 * Keeps the arguments of quad, rounded-rectangle and text calls in public vectors, so a test can
 * read back what a widget drew. Nothing is rasterised, and text width is plain arithmetic, so
 * measured sizes don't depend on a real font. Records pile up over successive draws until clear()
 * empties them.
 */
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
        // Kept as passed and not owned, so it is only good while the caller's image lives.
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
        engine::TextStyle style;
    };
    // Every call, by kind, in order.
    std::vector<Quad> quads;
    std::vector<engine::RoundedRect> shapes;
    std::vector<Label> labels;
    int measures = 0;       // measureText calls
    bool discards = false;  // answers discardsDrawing()

    using Painter2D::drawText;
    using Painter2D::measureText;
    void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const engine::ImageData* image,
                  glm::vec4 uv, float fill) override {
        quads.push_back({min, max, colour, image, uv, fill});
    }
    void drawRoundedRect(const engine::RoundedRect& shape) override { shapes.push_back(shape); }
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                  const engine::TextStyle& style) override {
        // The text is copied because a string_view may not outlive the call.
        labels.push_back(
            {std::string(text), min, max, style.size, style.colour, style.align, style});
    }
    bool discardsDrawing() const override { return discards; }
    float measureText(std::string_view text, const engine::FontFace&, float size) override {
        ++measures;
        // "RESUME" at size 30 gives 6 * 30 * 0.5 = 90.
        return float(text.size()) * size * 0.5f;
    }
    // Leaves measures and discards alone, so the count runs on across clears.
    void clear() {
        quads.clear();
        shapes.clear();
        labels.clear();
    }
};

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/painter2d.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/ui_effects.h"

namespace engine {

// A text label. Lines break at '\n' and, with wrap on, between words where a line would
// grow wider than the rectangle (a word wider than the rectangle stays on its own line).
// The block of lines (each fontSize x lineSpacing high) is aligned in the rectangle
// vertically and each line horizontally; text beyond the rectangle is still drawn. Labels
// are not raycast targets unless the template says so, so that a caption never blocks a tap.
// Glyphs are rasterised at the size they are drawn on the screen, so text stays crisp at any
// canvas scale. An outline and a soft shadow keep text readable over the 3-D picture.
//
// Template fields: Graphic's, "text", "font" (a fontconfig family; default the UI family,
// Quicksand), "fontWeight" ("Light", "Regular", "Medium", "SemiBold", "Bold"; default
// "Bold"), "fontSize" (canvas units), "alignment" ("UpperLeft", "UpperCenter", "UpperRight",
// "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight";
// "Left", "Center", "Right" are the middle row), "wrap", "lineSpacing", "outline"
// ({"width", "color"}), "shadow" ({"offset", "blur", "spread", "color"}).
// Animation channels: Graphic's and "fontSize".
class Text : public Graphic {
  public:
    enum class VerticalAlign { Upper, Middle, Lower };

    std::string text;
    FontFace font;
    float fontSize = 14.0f;
    TextAlign align = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Upper;
    bool wrap = true;
    float lineSpacing = 1.0f;
    std::optional<Outline> outline;
    std::optional<Shadow> shadow;

    Text() { raycastTarget = false; }

    void setText(std::string t) { text = std::move(t); }
    // The lines as drawn at this font size (screen pixels) in a rectangle this wide. Laid
    // out again only when the text, font, size, width or wrapping changed since the last call.
    const std::vector<std::string>& layoutLines(Painter2D& painter, float pixelSize,
                                                float width) const;

    void draw(Painter2D& painter, const ElementState& state) override;
    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;

  private:
    // What the lines were laid out for, and the lines.
    struct Layout {
        const Painter2D* painter = nullptr;
        std::string text;
        FontFace font;
        float pixelSize = -1;
        float width = -1;
        bool wrap = true;
        std::vector<std::string> lines;
    };
    mutable Layout layout_;
};

}  // namespace engine

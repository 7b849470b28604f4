#pragma once

#include <algorithm>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/run_context.h"

namespace engine {

struct ImageData;
class Texture;

enum class TextAlign { Left, Center, Right };

// Weights as OpenType numbers; a family without the weight asked for gives its nearest.
enum class FontWeight { Light = 300, Regular = 400, Medium = 500, SemiBold = 600, Bold = 700 };

// A typeface by fontconfig family name and weight. The empty family is the UI family: a
// rounded face (Quicksand) where installed, else DejaVu Sans.
struct FontFace {
    std::string family;
    FontWeight weight = FontWeight::Bold;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// How a line of text is drawn. Sizes are in pixels. The outline surrounds the glyphs by
// outlineWidth. The shadow (when its colour is not fully transparent) is the outlined text
// grown by shadowSpread, moved by shadowOffset (y up) and faded over shadowSoftness either
// side of its edge. Both lie under the glyphs.
struct TextStyle {
    FontFace face;
    float size = 14.0f;  // em height
    glm::vec4 colour{1.0f};
    TextAlign align = TextAlign::Left;
    float outlineWidth = 0.0f;
    glm::vec4 outlineColour{0, 0, 0, 1};
    glm::vec4 shadowColour{0.0f};
    glm::vec2 shadowOffset{0.0f};
    float shadowSoftness = 0.0f;
    float shadowSpread = 0.0f;
};

// A rounded rectangle drawn from its signed distance, so that its corners are smooth at any
// size. The radius is kept within half the shorter side (a square with the largest radius is
// a circle, a longer rectangle a pill). With softness 0 the edge is antialiased over one
// pixel; with softness s it fades from inside to outside over 2 s pixels centred on the edge
// (a soft shadow or glow; the drawn area grows by s). The fill runs from bottomColour to
// topColour; an image, when given, is stretched over the rectangle (uv as for drawQuad) and
// multiplies the fill. The border is drawn inside the edge, over the fill. Nothing is drawn
// outside clip (min x, min y, max x, max y).
struct RoundedRect {
    glm::vec2 min{0.0f}, max{0.0f};
    float radius = 0.0f;
    float softness = 0.0f;
    glm::vec4 bottomColour{1.0f}, topColour{1.0f};
    float borderWidth = 0.0f;
    glm::vec4 borderColour{0.0f};
    const ImageData* image = nullptr;
    glm::vec4 uv{0, 0, 1, 1};
    glm::vec4 clip{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
};

// 2-D drawing over the 3-D picture, in drawable-area pixels from the bottom-left corner, y up.
// Everything drawn during one frame's overlay pass appears in call order, later on top.
class Painter2D {
  public:
    virtual ~Painter2D() = default;
    // True when nothing drawn is kept or shown (a headless run nobody inspects): drawers
    // may then do only the work that has effects beyond the picture (layout).
    virtual bool discardsDrawing() const { return false; }
    // A rectangle of colour times image (null: plain colour). uv is the part of the image
    // (u0, v0, u1, v1), v up. fill in [0, 1] keeps that fraction of the rectangle from its left
    // edge, with the image cut, not squeezed (a horizontal fill bar).
    virtual void drawQuad(glm::vec2 min, glm::vec2 max, glm::vec4 colour,
                          const ImageData* image = nullptr, glm::vec4 uv = {0, 0, 1, 1},
                          float fill = 1.0f) = 0;
    // A rectangle of colour times a texture's picture (a render texture a video or a camera
    // draws into); uv as for drawQuad. A painter that cannot sample textures draws the colour.
    virtual void drawTexture(glm::vec2 min, glm::vec2 max, glm::vec4 colour, const Texture& texture,
                             glm::vec4 uv = {0, 0, 1, 1}) {
        (void)texture;
        drawQuad(min, max, colour, nullptr, uv);
    }
    virtual void drawRoundedRect(const RoundedRect& shape) = 0;
    // One line of text inside the rectangle, centred vertically, aligned horizontally.
    // Glyphs are rasterised at the drawn size, on whole pixels.
    virtual void drawText(std::string_view text, glm::vec2 min, glm::vec2 max,
                          const TextStyle& style) = 0;
    // Width in pixels of the text in that face at that em size.
    virtual float measureText(std::string_view text, const FontFace& face, float size) = 0;

    // The same in the UI face, plain.
    void drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                  glm::vec4 colour, TextAlign align) {
        TextStyle style;
        style.size = fontSize;
        style.colour = colour;
        style.align = align;
        drawText(text, min, max, style);
    }
    float measureText(std::string_view text, float fontSize) {
        return measureText(text, FontFace{}, fontSize);
    }
};

// Something drawn in the overlay pass after the 3-D picture and its image effects, in order
// of `order` then of registration (UI canvases).
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual int overlayOrder() const { return 0; }
    virtual void drawOverlay(Painter2D& painter) = 0;
};

// The overlay drawers of this run and its drawable size. Header-only, so that the widgets
// build without the renderer.
struct OverlayRun {
    std::vector<OverlayDrawer*> drawers;
    glm::ivec2 screenSize{540, 960};
};

// The overlay drawers registered now. Renderers walk this list in their overlay pass.
inline std::vector<OverlayDrawer*>& overlayDrawers() {
    return RunContext::current().get<OverlayRun>().drawers;
}
inline void addOverlayDrawer(OverlayDrawer* d) {
    auto& list = overlayDrawers();
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}
inline void removeOverlayDrawer(OverlayDrawer* d) {
    std::erase(overlayDrawers(), d);
}

// The drawable size of the window in pixels (540 x 960 headless, and at the start of every
// run); set by the renderer.
inline glm::ivec2& screenSize() {
    return RunContext::current().get<OverlayRun>().screenSize;
}

}  // namespace engine

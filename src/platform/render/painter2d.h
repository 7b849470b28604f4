#pragma once

#include <algorithm>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

struct ImageData;
class Texture;

enum class TextAlign { Left, Center, Right };

// 2-D drawing over the 3-D picture, in drawable-area pixels from the bottom-left corner, y up.
// Everything drawn during one frame's overlay pass appears in call order, later on top.
class Painter2D {
  public:
    virtual ~Painter2D() = default;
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
    // One line of text inside the rectangle, centred vertically, aligned horizontally;
    // fontSize is the em height in pixels.
    virtual void drawText(std::string_view text, glm::vec2 min, glm::vec2 max, float fontSize,
                          glm::vec4 colour, TextAlign align) = 0;
    // Width in pixels of the text at that size.
    virtual float measureText(std::string_view text, float fontSize) = 0;
};

// Something drawn in the overlay pass after the 3-D picture and its image effects, in order
// of `order` then of registration (UI canvases).
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual int overlayOrder() const { return 0; }
    virtual void drawOverlay(Painter2D& painter) = 0;
};

// The overlay drawers registered now. Renderers walk this list in their overlay pass.
inline std::vector<OverlayDrawer*>& overlayDrawers() {
    static std::vector<OverlayDrawer*> drawers;
    return drawers;
}
inline void addOverlayDrawer(OverlayDrawer* d) {
    auto& list = overlayDrawers();
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}
inline void removeOverlayDrawer(OverlayDrawer* d) {
    std::erase(overlayDrawers(), d);
}

// The drawable size of the window in pixels (540 x 960 headless); set by the renderer.
inline glm::ivec2& screenSize() {
    static glm::ivec2 size{540, 960};
    return size;
}

}  // namespace engine

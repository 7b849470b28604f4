#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/image_data.h"

namespace engine {
class Engine;
class GlRenderBackend;
}  // namespace engine

// One icon: the templates shown together (an item's pieces side by side, or a ball) and the
// sprite name the catalogue looks the icon up by.
struct IconJob {
    std::string name;
    std::vector<std::string> templates;
};

// One atlas: its resource name and its icons, laid out left to right, top to bottom.
struct AtlasJob {
    std::string name;  // "tp1"
    std::vector<IconJob> icons;
};

// tp1: the character items (each item's pieces), tp2: the balls; in catalogue order.
std::vector<AtlasJob> shopAtlases();

// Renders icons through the game's renderer into an offscreen picture: an orthographic
// camera from the front, a little above and to the right, under the game's sun, on a
// transparent ground. Needs OpenGL (a display, or SDL's offscreen driver).
class IconRenderer {
  public:
    static constexpr int ICON_SIZE = 128;
    static constexpr int COLUMNS = 4;

    IconRenderer();
    ~IconRenderer();
    // False (with the reason) when there is no OpenGL.
    bool open(std::string& error);

    // One icon, ICON_SIZE square, straight (not premultiplied) alpha, rows from the top.
    engine::ImageData render(const IconJob& job);
    // The atlas picture: COLUMNS icons a row.
    engine::ImageData renderAtlas(const AtlasJob& job);

  private:
    std::unique_ptr<engine::Engine> engine_;
    engine::GlRenderBackend* backend_ = nullptr;
};

// Where icon i of an atlas sits: x, y, width, height in pixels from the atlas's bottom-left.
std::array<int, 4> iconRect(size_t i, size_t count);

// Writes DIR/<name>.png and DIR/<name>/<icon>.sprite.json for each icon; false with the
// reason on failure.
bool writeAtlas(const AtlasJob& job, const engine::ImageData& atlas,
                const std::filesystem::path& dir, std::string& error);

/*
 * Turns the shop's catalogue into icon lists, renders each icon with the game's own engine and
 * packs the results into atlas pictures with a sprite description per icon. open() has to succeed
 * before anything is rendered, since it creates the engine, the sun and the backend that pixels
 * are read from. renderAtlas() then calls render() once per icon, and every call reuses the same
 * scene, adding its own objects and removing them again. renderAtlas() and writeAtlas() both take
 * positions from iconRect(), which keeps the pixels and the written rectangles in agreement.
 */
#include "icon_renderer.h"

#include <stb_image_write.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_module.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "shop/shop.h"

namespace {

// Rendered at twice the icon's size and averaged down, for smooth edges.
constexpr int kRenderSize = IconRenderer::ICON_SIZE * 2;
// The icon camera's view: from the front, 25 degrees to the right and 20 above.
const glm::vec3 kViewFrom = glm::normalize(glm::vec3(0.42f, 0.36f, 0.9f));

// Joins the world boxes of all mesh renderers below `root`. The first box replaces the initial
// value instead of being merged with it, so that value cannot stretch the result; with no renderer
// at all it is returned unchanged.
engine::Bounds boundsOf(engine::GameObject& root) {
    bool any = false;
    engine::Bounds all;
    for (const engine::MeshRenderer* r : root.getComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Bounds b = r->worldBounds();
        all.min = any ? glm::min(all.min, b.min) : b.min;
        all.max = any ? glm::max(all.max, b.max) : b.max;
        any = true;
    }
    return all;
}

}  // namespace

// The position of a job in its list decides its cell in the atlas, so the order in which the
// catalogue's containers are walked fixes the layout.
std::vector<AtlasJob> shopAtlases() {
    Shop catalogue;
    catalogue.AddCharacterEquipment();
    catalogue.AddBallEquipment();
    AtlasJob items{"tp1", {}}, balls{"tp2", {}};
    for (const auto& [id, item] : catalogue.character) {
        IconJob job;
        for (const std::string& piece : item.pieces)
            job.templates.push_back("Prefabs/Items/" + piece);
        // The icon's name is the first piece's in lower case.
        job.name = item.pieces.empty() ? id : item.pieces.front();
        // A piece "RedHat" gives the icon name "redhat", while its template path keeps the
        // capitals. The lambda takes unsigned char because tolower is undefined for negative
        // values.
        std::transform(job.name.begin(), job.name.end(), job.name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        items.icons.push_back(job);
    }
    for (const auto& [id, ball] : catalogue.balls) {
        IconJob job{ball.ball, {"Prefabs/Player/Balls/" + ball.ball}};
        std::transform(job.name.begin(), job.name.end(), job.name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        balls.icons.push_back(job);
    }
    return {items, balls};
}

// Defined here, where Engine is a complete type; the header only declares it, and the unique_ptr
// member needs the full type to destroy it.
IconRenderer::IconRenderer() = default;
IconRenderer::~IconRenderer() = default;

bool IconRenderer::open(std::string& error) {
    // Has to happen before the window is opened, as SDL reads the variable when its video starts.
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions options;
    options.title = "Glimmet icons";
    options.size = {kRenderSize, kRenderSize};
    options.vsync = false;
    auto window = engine::Window::open(options, error);
    if (!window) return false;
    engine_ = std::make_unique<engine::Engine>();
    auto backend = std::make_unique<engine::GlRenderBackend>(std::move(window));
    // Kept for readPixels(). The render module takes ownership below, so this pointer is good only
    // as long as engine_ lives.
    backend_ = backend.get();
    engine_->addModule(std::make_unique<engine::PhysicsWorld>());
    engine_->addModule(std::make_unique<engine::RenderModule>(std::move(backend)));

    // The game's sun and sky light (the main scene's "Light").
    engine::GameObject& sun = engine_->scene().createObject("Sun");
    sun.transform().setLocalEulerAngles({48, -35, 0});
    engine::Light& light = sun.addComponent<engine::Light>();
    light.color = {1.0f, 0.95f, 0.84f, 1};
    light.intensity = 1.05f;
    light.shadows = engine::LightShadows::None;
    light.ambientSky = {0.68f, 0.78f, 0.92f, 1};
    light.ambientGround = {0.52f, 0.48f, 0.42f, 1};
    return true;
}

engine::ImageData IconRenderer::render(const IconJob& job) {
    engine::Scene& scene = engine_->scene();
    engine::GameObject& root = scene.createObject("Icon");
    // Pieces stand side by side, the first on the viewer's left.
    std::vector<engine::GameObject*> parts;
    // A template that fails to load or instantiate is left out, and the icon is made from the
    // remaining ones.
    for (const std::string& path : job.templates)
        if (const auto t = engine::Resources::load<engine::Template>(path))
            if (engine::GameObject* go = engine::instantiate(*t, &root)) parts.push_back(go);
    engine_->frame();  // start hooks run; placements settle
    if (parts.size() > 1) {
        // The first piece's width, plus a tenth, is the step for all pieces. Two pieces with a
        // first width of 1 land at x = -0.55 and 0.55, and three at -1.1, 0 and 1.1. Any position
        // the template itself gave is overwritten.
        const float width = boundsOf(*parts.front()).size().x * 1.1f;
        for (size_t i = 0; i < parts.size(); ++i)
            parts[i]->transform().setPosition(
                {(float(i) - float(parts.size() - 1) * 0.5f) * width, 0, 0});
    }
    const engine::Bounds b = boundsOf(root);
    // Half the box's diagonal, the radius of a sphere around it, so the framing does not depend on
    // the viewing angle. A 1 x 1 x 1 piece gives 0.866 and an orthographic size of 0.745. The
    // lower limit keeps the view from shrinking to nothing for empty or flat bounds.
    const float radius = std::max(0.05f, glm::length(b.size()) * 0.5f);

    engine::GameObject& eye = scene.createObject("Icon Camera");
    // kViewFrom has length 1, so the sphere lies between 5 and 2 * radius + 5 from the eye, well
    // inside the clip planes of 0.1 and 2 * radius + 10.
    eye.transform().setPosition(b.center() + kViewFrom * (radius + 5.0f));
    eye.transform().lookAt(b.center());
    engine::Camera& camera = eye.addComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = radius * 0.86f;
    camera.nearClip = 0.1f;
    camera.farClip = radius * 2 + 10.0f;
    camera.backgroundColor = {0, 0, 0, 0};
    camera.targetTexture = std::make_shared<engine::RenderTexture>(kRenderSize, kRenderSize, 24,
                                                                   engine::TextureFormat::RGBA8, 4);
    engine_->frame();
    std::vector<float> px;
    // Must come before the camera is destroyed, since the camera holds the texture.
    backend_->readPixels(*camera.targetTexture, px);
    // Both objects have to be gone before the next icon, which is drawn in this same scene and
    // would otherwise show them.
    scene.destroy(eye);
    scene.destroy(root);
    engine_->frame();

    // Averages 2 x 2 samples (weighted by coverage) and turns the rows top first.
    engine::ImageData icon;
    icon.width = icon.height = ICON_SIZE;
    icon.rgba.assign(size_t(ICON_SIZE) * ICON_SIZE * 4, 0);
    // A short read gives a fully transparent icon, and the loops below would index past its end.
    if (px.size() < size_t(kRenderSize) * kRenderSize * 4) return icon;
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x) {
            glm::vec4 sum(0);
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const size_t i = (size_t(y * 2 + sy) * kRenderSize + size_t(x * 2 + sx)) * 4;
                    const float a = std::clamp(px[i + 3], 0.0f, 1.0f);
                    // Weighting keeps the transparent background out of the colour. One opaque red
                    // sample among three empty ones gives pure red with alpha 64; a plain average
                    // would give a darkened red edge.
                    sum += glm::vec4(glm::vec3(px[i], px[i + 1], px[i + 2]) * a, a);
                }
            const float a = sum.a / 4;
            const glm::vec3 rgb = sum.a > 0 ? glm::vec3(sum) / sum.a : glm::vec3(0);
            // The pixels read back start with the bottom row, so y = 0 is written to the last row
            // of the icon.
            uint8_t* out = &icon.rgba[(size_t(ICON_SIZE - 1 - y) * ICON_SIZE + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t(std::clamp(rgb[c], 0.0f, 1.0f) * 255 + 0.5f);
            out[3] = uint8_t(a * 255 + 0.5f);
        }
    return icon;
}

// `count` sets the number of rows, rounded up, and so shifts every y: callers must pass the whole
// atlas's count. With 5 icons there are 2 rows; icon 0 is at (0, 128) and icon 4 at (0, 0).
std::array<int, 4> iconRect(size_t i, size_t count) {
    const int rows = int((count + IconRenderer::COLUMNS - 1) / IconRenderer::COLUMNS);
    const int col = int(i % IconRenderer::COLUMNS), row = int(i / IconRenderer::COLUMNS);
    const int s = IconRenderer::ICON_SIZE;
    return {col * s, (rows - 1 - row) * s, s, s};
}

engine::ImageData IconRenderer::renderAtlas(const AtlasJob& job) {
    const int s = ICON_SIZE;
    const int rows = int((job.icons.size() + COLUMNS - 1) / COLUMNS);
    engine::ImageData atlas;
    atlas.width = COLUMNS * s;
    atlas.height = rows * s;
    // Starts fully transparent, so unused cells in the last row stay that way.
    atlas.rgba.assign(size_t(atlas.width) * size_t(atlas.height) * 4, 0);
    for (size_t i = 0; i < job.icons.size(); ++i) {
        const engine::ImageData icon = render(job.icons[i]);
        const auto r = iconRect(i, job.icons.size());
        // With 5 icons the atlas is 256 high: icon 0 has y = 128 and top 0, icon 4 has y = 0 and
        // top 128.
        const int top = atlas.height - r[1] - s;  // image rows run from the top
        // Copied row by row because an atlas row is COLUMNS icons wide.
        for (int y = 0; y < s; ++y)
            std::copy_n(&icon.rgba[size_t(y) * s * 4], size_t(s) * 4,
                        &atlas.rgba[(size_t(top + y) * atlas.width + size_t(r[0])) * 4]);
    }
    return atlas;
}

bool writeAtlas(const AtlasJob& job, const engine::ImageData& atlas,
                const std::filesystem::path& dir, std::string& error) {
    // Creates `dir` as well, which the picture needs before it can be written.
    std::filesystem::create_directories(dir / job.name);
    // With its alpha: the icons stand on transparent ground.
    const std::string file = (dir / (job.name + ".png")).string();
    // A global setting of stb_image_write, set here because the rows are already top first and
    // other code may have changed it.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(file.c_str(), atlas.width, atlas.height, 4, atlas.rgba.data(),
                        atlas.width * 4)) {
        error = "cannot write " + file;
        return false;
    }
    // A resource path, not a file path: it stays the same whatever `dir` is.
    const std::string image = "Sprites/Atlases/" + job.name;
    for (size_t i = 0; i < job.icons.size(); ++i) {
        const auto r = iconRect(i, job.icons.size());
        const nlohmann::json sprite = {{"image", image}, {"rect", {r[0], r[1], r[2], r[3]}}};
        // The icon's name is the file name, so two icons of one atlas must not share it, or the
        // later description replaces the earlier.
        std::ofstream out(dir / job.name / (job.icons[i].name + ".sprite.json"));
        out << sprite.dump() << "\n";
        // A file that could not be opened fails this test too. What was written before it stays on
        // disk.
        if (!out) {
            error = "cannot write " + (dir / job.name).string();
            return false;
        }
    }
    return true;
}

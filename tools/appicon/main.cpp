// appicon: the program's icons, rendered from the game itself: the player's glimmet as the
// shop shows it, on a round badge, in every hicolor size.
//
//   appicon DIR     writes DIR/SIZExSIZE/glimmet.png for each size
//
// Needs OpenGL: under X (xvfb-run -a) or, without a display, SDL's offscreen driver.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <stb_image_write.h>

#include "boot/game_runtime.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_module.h"
#include "platform/resources/image_data.h"
#include "platform/widgets/canvas.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
// The square kept around the glimmet, as fractions of the screen (from the top-left).
constexpr float kCentreX = 0.5f, kCentreY = 0.42f, kSide = 0.5f;

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("appicon-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

// `out` x `out` pixels of the square, each the average of the screen pixels it covers, cut
// to a circle whose edge fades over about one output pixel.
engine::ImageData badge(const engine::ImageData& screen, int out) {
    const int s = int(float(screen.width) * kSide);
    const int x0 = std::clamp(int(float(screen.width) * kCentreX) - s / 2, 0, screen.width - s);
    const int y0 = std::clamp(int(float(screen.height) * kCentreY) - s / 2, 0, screen.height - s);
    engine::ImageData image;
    image.width = image.height = out;
    image.rgba.resize(size_t(out) * out * 4);
    const float radius = float(out) / 2;
    for (int y = 0; y < out; ++y)
        for (int x = 0; x < out; ++x) {
            const int ax = x0 + x * s / out, bx = std::max(ax + 1, x0 + (x + 1) * s / out);
            const int ay = y0 + y * s / out, by = std::max(ay + 1, y0 + (y + 1) * s / out);
            uint8_t* px = &image.rgba[(size_t(y) * out + x) * 4];
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int sy = ay; sy < by; ++sy)
                    for (int sx = ax; sx < bx; ++sx)
                        sum += screen.rgba[(size_t(sy) * screen.width + sx) * 4 + c];
                px[c] = uint8_t(sum / ((bx - ax) * (by - ay)));
            }
            const float d = std::hypot(float(x) + 0.5f - radius, float(y) + 0.5f - radius);
            px[3] = uint8_t(std::clamp(radius - d + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return image;
}

int render(const fs::path& dir) {
    Scratch scratch;
    BootOptions o;
    o.contentDir = defaultContentDir();
    o.dataDir = scratch.dir;
    o.logLevel = engine::LogLevel::Error;
    o.windowSize = {1080, 1920};  // enough pixels for the largest size
    GameRuntime run(o);
    if (!run.boot()) {
        std::cerr << "appicon: " << run.windowError() << "\n";
        return 1;
    }
    for (int i = 0; i < 600; ++i) {
        run.engine().frame();
        const UIManager* ui = UIManager::Instance.get();
        if (ui && ui->CURRSTATE == Enums::UISTATE::MAINMENU) break;
    }
    UIManager::Instance->SetUIState(Enums::UISTATE::SHOP, false);
    run.engine().runFrames(60);
    for (auto* canvas : run.engine().scene().findObjectsOfType<engine::Canvas>())
        canvas->setEnabled(false);
    run.engine().runFrames(2);
    engine::ImageData screen;
    auto* renderer = run.engine().module<engine::RenderModule>();
    if (!renderer || !renderer->backend().readScreen(screen)) {
        std::cerr << "appicon: no picture\n";
        return 1;
    }
    for (const int size : kSizes) {
        const fs::path file =
            dir / (std::to_string(size) + "x" + std::to_string(size)) / "glimmet.png";
        fs::create_directories(file.parent_path());
        // Written here rather than by the screenshot writer, which makes pictures opaque.
        const engine::ImageData icon = badge(screen, size);
        stbi_flip_vertically_on_write(0);
        if (!stbi_write_png(file.string().c_str(), size, size, 4, icon.rgba.data(), size * 4)) {
            std::cerr << "appicon: cannot write " << file.string() << "\n";
            return 1;
        }
        std::cout << "wrote " << file.string() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (argc != 2) {
        std::cerr << "usage: appicon DIR\n";
        return 2;
    }
    return render(argv[1]);
}

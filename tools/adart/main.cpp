// adart: the house adverts' pictures, rendered from the game itself, and previews of the
// adverts over play.
//
//   adart pictures DIR          writes the pictures the scene's house adverts name into DIR
//                               (content/resources/Sprites/Ads)
//   adart preview KIND FILE [SECONDS]
//                               plays stage 1 in a window, shows a house advert (interstitial,
//                               rewarded or banner) and writes a screenshot to FILE once it has
//                               been on screen for SECONDS (1.5)
//
// Both need OpenGL: under X (xvfb-run -a) or, without a display, SDL's offscreen driver.
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "boot/backends.h"
#include "boot/game_runtime.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/screenshot.h"
#include "platform/resources/image_data.h"
#include "platform/sdk/ads/ads_module.h"
#include "platform/widgets/canvas.h"
#include "services/ads_manager.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("adart-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

BootOptions windowRun(int stage, const fs::path& dataDir) {
    BootOptions o;
    o.contentDir = defaultContentDir();
    o.dataDir = dataDir;
    o.playStage = stage;
    o.logLevel = engine::LogLevel::Error;
    return o;
}

bool playing() {
    const UIManager* ui = UIManager::Instance.get();
    return ui && ui->isGame;
}

bool runUntil(GameRuntime& run, bool (*condition)(), int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        run.engine().frame();
        if (condition()) return true;
    }
    return false;
}

// A square of the picture around `centre` (fractions of the screen, from the top-left),
// `side` of the screen's width across, scaled down to `out` pixels by averaging.
engine::ImageData cropSquare(const engine::ImageData& screen, float cx, float cy, float side,
                             int out) {
    const int s = int(float(screen.width) * side);
    const int x0 = std::clamp(int(float(screen.width) * cx) - s / 2, 0, screen.width - s);
    const int y0 = std::clamp(int(float(screen.height) * cy) - s / 2, 0, screen.height - s);
    engine::ImageData image;
    image.width = image.height = out;
    image.rgba.resize(size_t(out) * out * 4);
    for (int y = 0; y < out; ++y)
        for (int x = 0; x < out; ++x) {
            const int ax = x0 + x * s / out, bx = std::max(ax + 1, x0 + (x + 1) * s / out);
            const int ay = y0 + y * s / out, by = std::max(ay + 1, y0 + (y + 1) * s / out);
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int sy = ay; sy < by; ++sy)
                    for (int sx = ax; sx < bx; ++sx)
                        sum += screen.rgba[(size_t(sy) * screen.width + sx) * 4 + c];
                image.rgba[(size_t(y) * out + x) * 4 + c] = uint8_t(sum / ((bx - ax) * (by - ay)));
            }
        }
    return image;
}

struct Shot {
    const char* name;
    int stage;
    bool shopView;
    float cx, cy, side;  // the square to keep
};

bool renderShot(const Shot& shot, const fs::path& dir) {
    Scratch scratch;
    GameRuntime run(windowRun(shot.stage, scratch.dir));
    if (!run.boot()) return false;
    if (!runUntil(run, playing, 600)) {
        std::cerr << "adart: stage " << shot.stage << " never came into play\n";
        return false;
    }
    if (shot.shopView) {
        UIManager::Instance->isGame = false;
        UIManager::Instance->SetUIState(Enums::UISTATE::SHOP, false);
    }
    run.engine().runFrames(45);
    // The picture without any interface over it.
    for (auto* canvas : run.engine().scene().findObjectsOfType<engine::Canvas>())
        canvas->setEnabled(false);
    run.engine().runFrames(2);
    engine::ImageData screen;
    auto* render = run.engine().module<engine::RenderModule>();
    if (!render || !render->backend().readScreen(screen)) {
        std::cerr << "adart: no picture (is there a display?)\n";
        return false;
    }
    const fs::path file = dir / (std::string(shot.name) + ".png");
    std::string error;
    if (!engine::writePng(cropSquare(screen, shot.cx, shot.cy, shot.side, 360), file.string(),
                          error)) {
        std::cerr << "adart: " << error << "\n";
        return false;
    }
    std::cout << "wrote " << file.string() << "\n";
    return true;
}

int pictures(const fs::path& dir) {
    const Shot shots[] = {
        {"NextStage", 2, false, 0.5f, 0.5f, 1.0f},
        {"BendItRound", 3, false, 0.5f, 0.45f, 1.0f},
        {"Shop", 1, true, 0.5f, 0.42f, 0.8f},
        {"CatchThemAll", 1, false, 0.5f, 0.45f, 1.0f},
    };
    fs::create_directories(dir);
    for (const Shot& s : shots)
        if (!renderShot(s, dir)) return 1;
    return 0;
}

int preview(const std::string& kind, const std::string& file, double seconds) {
    if (kind != "interstitial" && kind != "rewarded" && kind != "banner") {
        std::cerr << "adart: preview takes interstitial, rewarded or banner\n";
        return 2;
    }
    Scratch scratch;
    BootOptions options = windowRun(1, scratch.dir);
    options.ads = {1.0f, 0.2f, 0.0f, 5.0f};
    GameRuntime run(options);
    if (!run.boot() || !runUntil(run, playing, 600)) return 1;
    run.engine().runFrames(15);  // the adverts have loaded
    AdsManager* ads = GameManager::Instance()->adsManager.get();
    if (!ads) return 1;
    if (kind == "interstitial") {
        for (int i = 0; i < 3; ++i) ads->ShowInterstitial();  // the third chance shows
    } else if (kind == "rewarded") {
        if (!ads->IsRewardedVideoReady()) return 1;
        ads->ShowRewardedVideo([] { std::cout << "earned\n"; }, [] { std::cout << "cancelled\n"; });
    } else {
        ads->ShowBanner();
    }
    // `seconds` into it, on the clock the advert counts on.
    const auto network = engine::ads::AdsModule::find()->network();
    const double shown = network->now();
    while (network->now() < shown + seconds) run.engine().frame();
    return writeScreenshot(run.engine(), file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pictures" && argc == 3) return pictures(argv[2]);
    if (mode == "preview" && (argc == 4 || argc == 5))
        return preview(argv[2], argv[3], argc == 5 ? std::atof(argv[4]) : 1.5);
    std::cerr << "usage: adart pictures DIR\n"
                 "       adart preview interstitial|rewarded|banner FILE [SECONDS]\n";
    return 2;
}

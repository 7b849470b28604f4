#include "boot/game_runtime.h"

#include <cstdlib>
#include <iostream>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/shared_store.h"

namespace {

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

GameRuntime::GameRuntime(BootOptions options, std::unique_ptr<engine::InputSource> input)
    : options_(std::move(options)) {
    engine::setLogThreshold(options_.logLevel);
    headless_ = options_.headless;
    if (!headless_ && !displayAvailable()) {
        std::cout << "No display found (DISPLAY is not set): running headless." << std::endl;
        headless_ = true;
    }
    engine::EngineConfig config;
    config.headless = headless_;
    engine_ = std::make_unique<engine::Engine>(config);

    engine::Random::seed(options_.seed);
    engine::Resources::setRoot(options_.contentDir / "resources");
    engine::DataFiles::setRoot(options_.contentDir / "data");

    if (!input) {
        auto scripted = std::make_unique<engine::ScriptedInput>();
        scripted_ = scripted.get();
        input = std::move(scripted);
    }
    engine_->addModule(std::make_unique<engine::InputModule>(std::move(input)));

    const auto storeFile = engine::storeFilePath(engine::dataDir(options_.dataDir));
    auto opened = engine::KeyValueStore::open(storeFile);
    if (opened) {
        store_ = std::move(opened.store);
    } else {
        engine::logError("progress will not be saved: " + opened.error);
    }
    engine::setSharedStore(store_.get());
}

GameRuntime::~GameRuntime() {
    // The game's destroy hooks may still save: the engine goes before the store.
    engine_.reset();
    engine::setSharedStore(nullptr);
}

bool GameRuntime::boot() {
    return engine::loadSceneFile(options_.contentDir / "scenes" / "main.json");
}

int GameRuntime::run() {
    for (int frame = 0; !engine::Application::quitRequested(); ++frame) {
        if (options_.frames >= 0 && frame >= options_.frames) break;
        engine_->frame();
    }
    return 0;
}

/*
 * Runs a headless game for tests and plays it through scripted input. The constructor turns a
 * test's options into boot options and builds the runtime, and boot() then loads the scene and may
 * go on into the stage. Input calls only hand events to the scripted source, so they take effect
 * when step() or runUntil() runs the next frame. Log lines are collected through a process-wide
 * sink that points back at this object, which makes the order of setup and teardown matter.
 */
#include "harness.h"

#include <unistd.h>
#include <atomic>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/render/null_backend.h"
#include "platform/render/painter2d.h"
#include "platform/widgets/button.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/rect_transform.h"
#include "ui/ui_manager.h"

namespace {

// The process id keeps parallel test programs apart and the counter keeps harnesses within one
// program apart. Process ids are reused, so leftovers under the same name are removed first.
std::filesystem::path freshDataDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("glimmet-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options, std::unique_ptr<engine::InputSource> input) : options_(options) {
    if (options.dataDir.empty()) {
        dataDir_ = freshDataDir();
        // Only a directory made here is deleted at the end; one the test passed in survives for
        // its next harness.
        ownsDataDir_ = true;
    } else {
        dataDir_ = options.dataDir;
    }
    // Installed before the runtime is built, so that lines logged during its construction are kept
    // too.
    engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
        static const char* names[] = {"[info] ", "[warning] ", "[error] "};
        // The level's numeric value is the index, so the names must stay in the order of the enum.
        logLines_.push_back(std::string(names[int(level)]) + std::string(line));
    });
    BootOptions boot;
    boot.headless = true;
    boot.dataDir = dataDir_;
    boot.contentDir = defaultContentDir();
    boot.seed = options.seed;
    boot.playStage = options.playStage;
    boot.autoplay = options.autoplay;
    boot.startUp = options.startUp;
    boot.physicsDebug = options.physicsDebug;
    boot.sceneSettings = options.settings;
    boot.ads = options.ads;
    runtime_ = std::make_unique<GameRuntime>(boot, std::move(input));
    // Tests read what the screens drew.
    if (engine::NullRenderBackend* null = engine::NullRenderBackend::current())
        null->setRecordsOverlay(true);
    if (options.debugBuild) engine::Application::overrideDebugBuild(*options.debugBuild);
}

// The runtime goes first, while the sink can still store what it logs on the way down. The sink
// holds this object's address and must be cleared before the members die, and the directory goes
// once nothing runs in it.
Harness::~Harness() {
    runtime_.reset();
    engine::setLogSink({});
    if (ownsDataDir_) std::filesystem::remove_all(dataDir_);
}

bool Harness::boot() {
    if (!runtime_->boot()) return false;
    if (options_.playStage > 0 && !options_.autoplay && options_.startUp && options_.tapToPlay) {
        if (!reachMainMenu() || !tapStage()) return false;
    }
    return true;
}

bool Harness::reachMainMenu(int maxFrames) {
    return runUntil(
        [] {
            // No UI manager yet counts as "not there yet", so waiting can begin before the UI
            // exists.
            const UIManager* ui = UIManager::Instance.get();
            return ui && ui->CURRSTATE == Enums::UISTATE::MAINMENU;
        },
        maxFrames);
}

// Tries three heights at mid-width each frame; on a screen 960 high they are 432, 528 and 336. The
// first look comes before any step, so a free stage is tapped at once.
bool Harness::tapStage() {
    const glm::vec2 size = engine::screenSize();
    // The loading screen covers everything while it fades out.
    for (int frame = 0; frame < 90; ++frame, step()) {
        for (float y : {0.45f, 0.55f, 0.35f}) {
            const glm::vec2 p{size.x * 0.5f, size.y * y};
            if (engine::EventSystem::raycast(p)) continue;
            tap(p);
            return true;
        }
    }
    return false;
}

// True means a tap was sent to the centre of the button's rectangle; whether the button reacted is
// for the test to check.
bool Harness::tapButton(const engine::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy()) return false;
    const auto* rect = button->gameObject().getComponent<engine::RectTransform>();
    if (!rect) return false;
    const engine::UiRect r = rect->screenRect();
    tap((r.min + r.max) * 0.5f);
    return true;
}

void Harness::step(int frames) {
    engine().runFrames(frames);
}

// A frame runs before the first check, so a condition that already holds still costs one frame.
bool Harness::runUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        engine().frame();
        if (condition()) return true;
    }
    return false;
}

void Harness::press(glm::vec2 position) {
    runtime_->scriptedInput()->press(position);
}
void Harness::moveTo(glm::vec2 position) {
    runtime_->scriptedInput()->moveTo(position);
}
void Harness::release() {
    runtime_->scriptedInput()->release();
}

// The last step lets the game see the release; with the default hold a tap takes three frames.
void Harness::tap(glm::vec2 position, int holdFrames) {
    press(position);
    step(holdFrames);
    release();
    step(1);
}

void Harness::pressKey(const std::string& name) {
    runtime_->scriptedInput()->pressKey(name);
}

// The level prefix is part of the searched text, so "[error]" finds any error line.
bool Harness::logged(const std::string& part) const {
    for (const std::string& line : logLines_)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

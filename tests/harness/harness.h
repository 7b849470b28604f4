#pragma once

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/game_runtime.h"
#include "platform/core/log.h"

namespace engine {
class Button;
}

// Boots the real main scene headless, in a scratch data directory of its own, and plays it
// with scripted input. Screen positions are pixels from the bottom-left corner.
class Harness {
  public:
    struct Options {
        uint64_t seed = 1;
        int playStage = -1;
        bool autoplay = false;
        bool startUp = true;  // false: nothing is loaded or built until the test asks
        // With playStage and without autoplay: boot() waits for the main menu and taps the
        // stage, as a player starting play would.
        bool tapToPlay = true;
        bool physicsDebug = false;
        // --set settings of the main scene for this run.
        std::vector<SceneSetting> settings;
        AdsOverride ads;  // --ads
        // Keep the data directory across harnesses (a second run of the same player).
        std::filesystem::path dataDir;
        // Play as a release (false) or debug (true) build would; unset: this build's kind.
        std::optional<bool> debugBuild;
    };

    Harness();
    // `input` replaces the scripted input (e.g. an SdlInput fed with injected SDL events).
    explicit Harness(Options options, std::unique_ptr<engine::InputSource> input = nullptr);
    ~Harness();

    // Loads the main scene; false when it failed (the log says why).
    bool boot();
    // Runs until the main menu is up (the start-up sequence has finished); false if it never is.
    bool reachMainMenu(int maxFrames = 600);
    // A tap on the stage where no button is (once one is free): starts play from the main
    // menu. False when every place stayed covered.
    bool tapStage();
    // A tap on a button's place on screen; false when it is not shown.
    bool tapButton(const engine::Button* button);

    void step(int frames = 1);
    // Steps until the condition holds (checked after each frame); false if it did not
    // within maxFrames.
    bool runUntil(const std::function<bool()>& condition, int maxFrames);

    void press(glm::vec2 position);
    void moveTo(glm::vec2 position);
    void release();
    // Press, hold for some frames, release.
    void tap(glm::vec2 position, int holdFrames = 2);
    void pressKey(const std::string& name);

    GameRuntime& runtime() { return *runtime_; }
    engine::Engine& engine() { return runtime_->engine(); }
    engine::Scene& scene() { return runtime_->engine().scene(); }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Every log line written since boot, as "[level] text".
    const std::vector<std::string>& logLines() const { return logLines_; }
    bool logged(const std::string& part) const;

  private:
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    std::vector<std::string> logLines_;
    std::unique_ptr<GameRuntime> runtime_;
    Options options_;
};

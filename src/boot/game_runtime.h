#pragma once

#include <memory>

#include "boot/boot_options.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/input/input.h"
#include "platform/storage/kv_store.h"

class AutoplayPilot;

// The --show-reminder mode: shows that scheduled reminder of the data directory on the
// desktop; the exit code (1 when there is no such reminder).
int showReminder(const BootOptions& options);

// One run of the game: the engine with its modules for a windowed or headless run, the
// content folders, the seed, and the main scene. main() and the test harness both use it, so
// tests run the very same start-up as a player.
class GameRuntime {
  public:
    // A headless run takes its input from `input` (a ScriptedInput when null).
    explicit GameRuntime(BootOptions options, std::unique_ptr<engine::InputSource> input = nullptr);
    ~GameRuntime();

    // Loads the main scene (content/scenes/main.json) with the run's --set settings. False,
    // with the error logged, when it cannot be loaded, when a window was asked for and could
    // not open (windowError()) or when a setting was at fault (usageError()).
    bool boot();
    // Why the window a non-headless run asked for is missing; empty when it opened.
    const std::string& windowError() const { return windowError_; }
    const std::string& usageError() const { return usageError_; }
    // Runs frames until the game quits or the --frames count is reached; the exit code.
    int run();

    engine::Engine& engine() { return *engine_; }
    const BootOptions& options() const { return options_; }
    bool headless() const { return headless_; }
    // The scripted input source of a headless run without a given source, else null.
    engine::ScriptedInput* scriptedInput() { return scripted_; }
    // The persistent store in the data directory; null when it could not be opened.
    engine::KeyValueStore* store() { return store_.get(); }

  private:
    BootOptions options_;
    bool headless_ = true;
    engine::ScriptedInput* scripted_ = nullptr;
    std::unique_ptr<engine::KeyValueStore> store_;
    engine::Ref<AutoplayPilot> pilot_;
    int exitCode_ = 0;  // set when the run cannot start
    std::string windowError_;
    std::string usageError_;
    std::unique_ptr<engine::Engine> engine_;
};

/*
 * Gives a test a running engine with a fixed frame time, so that frames convert to seconds: at the
 * default 1/30 s, 15 frames are 0.5 s. Log lines land in lines with their level as a prefix, for
 * example "warning: ...".
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_module.h"
#include "platform/anim/tween_module.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

// An engine with the animation and tween modules, the test resources as resource root, and
// every log line captured.
class AnimFixture {
  public:
    explicit AnimFixture(float frameTime = 1.0f / 30.0f) : engine(config(frameTime)) {
        engine.addModule(std::make_unique<engine::TweenModule>());
        engine.addModule(std::make_unique<engine::AnimationModule>());
        engine::Resources::setRoot(ANIM_TEST_RESOURCES);
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            lines.push_back(std::string(level == engine::LogLevel::Error     ? "error: "
                                        : level == engine::LogLevel::Warning ? "warning: "
                                                                             : "info: ") +
                            std::string(line));
        });
    }
    // The sink writes to lines, which is destroyed before engine because it is declared after it.
    // Removing the sink first keeps messages from the engine's shutdown out of a dead vector.
    ~AnimFixture() { engine::setLogSink({}); }

    engine::Scene& scene() { return engine.scene(); }

    engine::Engine engine;
    std::vector<std::string> lines;

  private:
    // Static because it runs in the initializer list, before any member exists.
    static engine::EngineConfig config(float frameTime) {
        engine::EngineConfig c;
        c.frameTime = frameTime;
        return c;
    }
};

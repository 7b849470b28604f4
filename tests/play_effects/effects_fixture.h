#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/sound_manager.h"
#include "platform/anim/animation_module.h"
#include "platform/anim/tween_module.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

// A headless engine with physics, tweens, animation, silent audio and scripted input over
// the game's own content; the stage controller, the screen controller and a sound manager
// whose effect clips are loaded; a thrower standing at `throwerAt`. Frames last 1/30 s.
class EffectsTest : public ::testing::Test {
  protected:
    EffectsTest() {
        engine::Application::overrideDebugBuild(true);  // the log lines are part of what is checked
        engine::Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
        engine::setLogSink(
            [this](engine::LogLevel, std::string_view line) { logLines.emplace_back(line); });
        eng.addModule(std::make_unique<engine::PhysicsWorld>());
        eng.addModule(std::make_unique<engine::TweenModule>());
        eng.addModule(std::make_unique<engine::AnimationModule>());
        auto audioBackend = std::make_unique<engine::NullAudioBackend>();
        audio = audioBackend.get();
        eng.addModule(std::make_unique<engine::AudioModule>(std::move(audioBackend)));
        auto scripted = std::make_unique<engine::ScriptedInput>();
        input = scripted.get();
        eng.addModule(std::make_unique<engine::InputModule>(std::move(scripted)));

        engine::GameObject& managers = eng.scene().createObject("Managers");
        gm = &managers.addComponent<GameManager>();
        ui = &managers.addComponent<UIManager>();
        sounds = &managers.addComponent<SoundManager>();
        sounds->audioSourceSFX = &managers.addComponent<engine::AudioSource>();
        for (size_t i = 0; i < SoundManager::SFX_CLIPS.size(); ++i)
            sounds->SFXClip[i] = engine::Resources::load<engine::AudioClip>(
                std::string(SoundManager::AUDIO_PATH) + SoundManager::SFX_CLIPS[i]);

        engine::GameObject& player = eng.scene().createObject("Player");
        player.transform().setPosition(throwerAt);
        thrower = &player.addComponent<NewTrajectory>();
        gm->trajectoryPlayer = thrower;
        eng.frame();
    }
    ~EffectsTest() override { engine::setLogSink({}); }

    // A template instance placed at a world position; fails the test when it cannot be built.
    engine::GameObject& spawn(const std::string& path, glm::vec3 position) {
        const auto t = engine::Resources::load<engine::Template>(path);
        engine::GameObject* go =
            t ? engine::instantiate(*t, nullptr, position, {1, 0, 0, 0}) : nullptr;
        if (!go) ADD_FAILURE() << "cannot build " << path;
        return go ? *go : eng.scene().createObject("missing " + path);
    }
    // A ball as the game throws it: tagged "Ball", a solid sphere on a body without gravity.
    engine::GameObject& ball(glm::vec3 position, glm::vec3 velocity = glm::vec3(0)) {
        engine::GameObject& go = eng.scene().createObject("Ball");
        go.setTag("Ball");
        go.transform().setPosition(position);
        go.addComponent<engine::SphereCollider>().setRadius(0.2f);
        auto& body = go.addComponent<engine::RigidBody>();
        body.setUseGravity(false);
        body.setVelocity(velocity);
        return go;
    }
    // The sound effects started so far, by clip name ("Gem", "Ball", ...).
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& p : audio->played())
            out.push_back(p.clip.substr(std::string(SoundManager::AUDIO_PATH).size()));
        return out;
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void frames(int n) { eng.runFrames(n); }

    const glm::vec3 throwerAt{2, 0, -3};
    engine::Engine eng;
    engine::NullAudioBackend* audio = nullptr;
    engine::ScriptedInput* input = nullptr;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    SoundManager* sounds = nullptr;
    NewTrajectory* thrower = nullptr;
    std::vector<std::string> logLines;
};

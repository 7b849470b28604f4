#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_module.h"
#include "platform/anim/tween_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "play/catcher.h"
#include "play/new_trajectory.h"

// The object and everything below it, active or not, parents first.
inline std::vector<engine::GameObject*> hierarchy(engine::GameObject& root) {
    std::vector<engine::GameObject*> out{&root};
    for (size_t i = 0; i < out.size(); ++i)
        for (engine::GameObject* c : out[i]->children()) out.push_back(c);
    return out;
}

// Which catcher a throw aimed at aimX reaches when the path starts at `start`, from a thrower
// standing on the ground: the ball follows every dot at the hand's height at release; null
// when something that stops the ball comes first, or nothing is met.
inline const Catcher* pathReaches(glm::vec3 start, const engine::GameObject& target, float aimX,
                                  float ballRadius) {
    const glm::vec3 t = target.transform().position();
    auto dot = [&](int i) {
        glm::vec3 p = NewTrajectory::PathDot(start, {aimX, t.y, t.z}, i);
        p.y = NewTrajectory::kReleaseHeight;
        return p;
    };
    constexpr int kSamples = 4;
    // Nothing moves while the path is probed: the physics syncs once for all its queries.
    const engine::Physics::QueryBatch batch;
    for (int i = 0; i + 1 < NewTrajectory::kDots; ++i)
        for (int s = 0; s < kSamples; ++s)
            for (engine::Collider* c : engine::Physics::sphereOverlap(
                     glm::mix(dot(i), dot(i + 1), float(s) / kSamples), ballRadius)) {
                if (c->isTrigger()) continue;
                const engine::RigidBody* body = c->attachedRigidbody();
                const engine::GameObject& hit = body ? body->gameObject() : c->gameObject();
                if (hit.compareTag("Ball") || hit.compareTag("Environment")) continue;
                if (hit.compareTag("Catcher")) return hit.getComponentInParent<Catcher>();
                return nullptr;
            }
    return nullptr;
}

// Test names from a parameter's name field.
struct ParamName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& p) const {
        return std::string(p.param.name);
    }
};

// An engine with the physics, tween and animation modules over the game's own content folder;
// every warning and error line is kept so that a test can insist there were none.
class ContentTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30;

    ContentTest() {
        engine::Resources::setRoot(contentDir() / "resources");
        engine::DataFiles::setRoot(contentDir() / "data");
        engine::Resources::clearCache();
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) problems.emplace_back(line);
        });
        eng.addModule(std::make_unique<engine::PhysicsWorld>());
        eng.addModule(std::make_unique<engine::TweenModule>());
        eng.addModule(std::make_unique<engine::AnimationModule>());
    }
    ~ContentTest() override { engine::setLogSink({}); }

    static std::filesystem::path contentDir() { return GLIMMET_TEST_CONTENT_DIR; }

    // A new instance of the template at the resource path (null when it fails to build).
    engine::GameObject* make(const std::string& path, engine::GameObject* parent = nullptr) {
        const auto t = engine::Resources::load<engine::Template>(path);
        return t ? engine::instantiate(*t, parent) : nullptr;
    }
    std::string problemText() const {
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        return all;
    }

    engine::Engine eng{engine::EngineConfig{true, kFrame}};
    std::vector<std::string> problems;
};

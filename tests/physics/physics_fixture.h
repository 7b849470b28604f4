#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"

// Records the contact and trigger enters its object receives.
class ContactRecorder : public engine::Component {
  public:
    std::vector<engine::Collision> contacts;
    std::vector<engine::Ref<engine::Collider>> triggers;
    std::function<void(const engine::Collision&)> onContact;

  protected:
    void onCollisionEnter(const engine::Collision& c) override {
        contacts.push_back(c);
        if (onContact) onContact(c);
    }
    void onTriggerEnter(engine::Collider& other) override { triggers.emplace_back(&other); }
};

// An engine with a physics world whose frames each run exactly one 0.02 s physics step.
class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() {
        world = static_cast<engine::PhysicsWorld*>(
            &eng.addModule(std::make_unique<engine::PhysicsWorld>()));
    }

    engine::Scene& scene() { return eng.scene(); }
    void steps(int n) { eng.runFrames(n); }
    // Steps until the condition holds; the number of steps taken, or -1.
    int stepUntil(const std::function<bool()>& condition, int maxSteps) {
        for (int i = 1; i <= maxSteps; ++i) {
            eng.frame();
            if (condition()) return i;
        }
        return -1;
    }

    engine::GameObject& object(const char* name, const glm::vec3& position,
                               engine::GameObject* parent = nullptr) {
        engine::GameObject& go = scene().createObject(name, parent);
        go.transform().setPosition(position);
        return go;
    }
    // A static box (no body).
    engine::GameObject& box(const char* name, const glm::vec3& position, const glm::vec3& size) {
        engine::GameObject& go = object(name, position);
        go.addComponent<engine::BoxCollider>().setSize(size);
        return go;
    }
    // A floor whose top face is at y = 0.
    engine::GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    // A dynamic ball.
    engine::GameObject& ball(const char* name, const glm::vec3& position, float radius = 0.25f,
                             float mass = 1.0f) {
        engine::GameObject& go = object(name, position);
        go.addComponent<engine::SphereCollider>().setRadius(radius);
        go.addComponent<engine::RigidBody>().setMass(mass);
        return go;
    }

    engine::Engine eng{engine::EngineConfig{true, kStep, 0.1f}};
    engine::PhysicsWorld* world = nullptr;
};

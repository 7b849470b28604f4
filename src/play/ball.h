#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

// The component on every thrown ball: records its flight for a rewind, drops it under gravity
// when it hits something while on the scripted path, and reports when it has come to rest.
class Ball : public engine::Component {
  public:
    engine::Ref<engine::Collider> col;
    engine::Ref<engine::RigidBody> rb;
    bool shoot = false;        // the rest watch is armed
    bool isRecording = false;  // one sample per rendered frame
    std::vector<glm::vec3> rPostion;
    std::vector<glm::vec3> rRotation;
    glm::vec3 tPos{0};
    glm::vec3 rPos{0};
    int throwPos = -1;
    bool rewind = false;

    void UseGravity();
    void AddRecord();
    void RecordThrowPos();
    void ResetRecord();

  protected:
    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;
};

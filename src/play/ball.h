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
    bool shoot = false;                // the rest watch is armed
    bool isRecording = false;          // one sample per rendered frame
    std::vector<glm::vec3> rPostion;   // world positions, oldest first
    std::vector<glm::vec3> rRotation;  // local Euler angles, parallel to rPostion
    glm::vec3 tPos{0};                 // world position at the throw; zero back in the hand
    glm::vec3 rPos{0};                 // local Euler angles in the hand at the throw
    int throwPos = -1;                 // odd index of the release mark, or -1
    bool rewind = false;               // being replayed: records and watches nothing

    void UseGravity();
    void AddRecord();
    // Marks the release at the present end of the recording, on an odd index the replay
    // passes (-1 while nothing is recorded).
    void RecordThrowPos();
    // Empties the recording and forgets the mark.
    void ResetRecord();

  protected:
    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;
};

#pragma once

namespace engine {

class GameObject;

// A component that sets the pose of its object's hierarchy every frame (an animation player).
// Physics keeps the bodies marked animation-driven kinematic, following their transforms,
// while a driver on the body's object or an ancestor poses; when none does, the bodies are
// simulated. Switching a driver off is how a hit character collapses as a ragdoll.
class PoseDriver {
  public:
    virtual ~PoseDriver() = default;
    // True while this driver poses its hierarchy (typically: enabled and active).
    virtual bool posesHierarchy() const = 0;
};

// Whether any driver on the object or one of its ancestors poses it now.
bool isPosedByDriver(const GameObject& object);

}  // namespace engine

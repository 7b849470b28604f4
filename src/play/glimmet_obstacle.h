#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
}
class ColliderCallback;

// An obstacle glimmet on a prop: posed by its animation players while it stands; any contact
// by a ball with a body part switches them off, so the body collapses as a ragdoll.
class GlimmetObstacle : public engine::Component {
  public:
    std::vector<engine::Ref<ColliderCallback>> colliders;
    std::vector<engine::Ref<engine::Animator>> animators;

    void ActivateRagdoll();
    void ResetRagdoll();
    void _ContactEnter(const engine::Collision& contact);
    void _TriggerEnter(engine::Collider& other);

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void start() override;
};

#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class BoxCollider;
}

// A gem placed in a stage. A ball passing through its trigger collects it: the gem counts
// once for the stage, bursts, rises, flies to the thrower while shrinking and hides its
// visible parts. The stage builder puts its placement back at the next build or restore;
// becoming active again shows it again.
//
// Template fields: "childObjects" (list of {"ref": ...}: the visible parts). The object
// carries the trigger BoxCollider itself.
class GemScript : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> childObjects;

    // The three stages of the flight, each started by the completion of the one before:
    // rise 1 unit in 0.4 s, then fly to 1 unit above the thrower in 0.75 s while shrinking
    // to 0.3, then hide the parts.
    void FirstTransition();
    void ComeToGlimmet();
    void Collected();

    void readFields(engine::FieldReader& r) override;

  protected:
    void onEnable() override;
    void onTriggerEnter(engine::Collider& other) override;

  private:
    engine::Ref<engine::BoxCollider> col;  // taken from the gem's own object on first need
    glm::vec3 getGlimmet{0};               // where the flight ends, read when it starts
};

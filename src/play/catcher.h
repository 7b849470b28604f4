#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
}
class ColliderCallback;

// The catcher glimmet of a section: aims the thrower at itself when first shown, catches the
// first ball that reaches it, and lets go and freezes when another ball hits it while it
// holds one.
class Catcher : public engine::Component {
  public:
    engine::Ref<engine::GameObject> handle;  // the hand; a caught ball sits here
    std::vector<engine::Ref<ColliderCallback>> colliders;
    engine::Ref<engine::GameObject> holdBall;
    // Identity of the last ball whose contact was handled (none at first).
    engine::ObjectId latestID;

    void _ContactEnter(const engine::Collision& contact);

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void onEnable() override;
    void start() override;

  private:
    engine::Animator* animatorOf();
    void letGo(engine::GameObject& touching);
    void catchBall(engine::GameObject& ball);

    engine::Ref<engine::Animator> animator_;
    bool released_ = false;  // holdBall has been let go
};

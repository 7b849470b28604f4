/*
 * Checks the two scale animations that make an object's children vanish and appear, by stepping
 * frames and reading scales, colliders and bodies at chosen moments. Shrinking pops the children
 * to 1.15, takes them to zero and then deactivates the root; growing activates the root, starts
 * the children at zero, overshoots to 1.15 and settles at the target. Both report their end
 * through a callback, which the tests count to see that it comes once.
 */
#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "play/animation_object_manager.h"
#include "stage_fixture.h"

namespace {

using Anim::AnimationObjectManager;

class SizeAnimationTest : public StageFixture {
  protected:
    // Each child has a collider and a grandchild with another, so checks over a child's subtree
    // show whether the animation reaches below the direct children.
    engine::GameObject& withChildren(int n, glm::vec3 scale = glm::vec3(1)) {
        engine::GameObject& root = eng.scene().createObject("Root");
        for (int i = 0; i < n; ++i) {
            engine::GameObject& c = eng.scene().createObject("C" + std::to_string(i), &root);
            c.transform().setLocalScale(scale);
            c.addComponent<engine::BoxCollider>();
            engine::GameObject& below = eng.scene().createObject("Below", &c);
            below.addComponent<engine::BoxCollider>();
        }
        return root;
    }
};

TEST_F(SizeAnimationTest, ShrinkPopsThenShrinksEveryChildAndCompletesOnce) {
    engine::GameObject& root = withChildren(3);
    int completions = 0;
    AnimationObjectManager::Shrinked(root, 0.3f, [&] { ++completions; });
    for (auto* c : root.children())
        for (auto* col : c->getComponentsInChildren<engine::Collider>(true))
            EXPECT_FALSE(col->enabled()) << "colliders go off at once";
    eng.runFrames(5);  // the pop: 0.15 s
    EXPECT_TRUE(engine::approxEqual(root.child(0)->transform().localScale(), glm::vec3(1.15f)));
    // At 30 frames a second, 13 frames are 0.433 s, just short of the 0.45 s the pop and the
    // shrink take together, so the root must still be active; 15 frames are 0.5 s and past the
    // end.
    eng.runFrames(8);
    EXPECT_TRUE(root.activeSelf());
    eng.runFrames(2);  // 0.45 s in all
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(root.activeSelf());
    for (auto* c : root.children()) EXPECT_EQ(c->transform().localScale(), glm::vec3(0));
}

// With no children the completion callback does not come, so a caller must not wait for it on an
// empty root.
TEST_F(SizeAnimationTest, ShrinkWithoutChildrenDoesNothing) {
    engine::GameObject& root = withChildren(0);
    int completions = 0;
    AnimationObjectManager::Shrinked(root, 0.3f, [&] { ++completions; });
    eng.runFrames(30);
    EXPECT_TRUE(root.activeSelf());
    EXPECT_EQ(completions, 0);
}

TEST_F(SizeAnimationTest, GrowthFreezesBodiesThenSettlesAtTheTargetWhateverTheStartScale) {
    // The children start at scale 2, above the target of 1, to show that growth begins from zero
    // and not from the scale it finds.
    engine::GameObject& root = withChildren(2, glm::vec3(2));
    engine::RigidBody& body = root.child(0)->addComponent<engine::RigidBody>();
    root.child(1)->find("Below")->getComponent<engine::BoxCollider>()->setEnabled(false);
    root.setActive(false);
    int completions = 0;
    AnimationObjectManager::Growth(root, glm::vec3(1), 0.3f, [&] { ++completions; });
    EXPECT_TRUE(root.activeSelf());
    EXPECT_EQ(root.child(0)->transform().localScale(), glm::vec3(0));
    EXPECT_EQ(body.constraints(), engine::RigidBody::FreezeAll);
    eng.runFrames(9);  // 0.3 s: at the overshoot
    EXPECT_TRUE(engine::approxEqual(root.child(0)->transform().localScale(), glm::vec3(1.15f)));
    EXPECT_EQ(completions, 0);
    // Eighteen frames make 0.6 s: the 0.3 s passed in covers the rise to 1.15, and settling back
    // has to be over within as long again.
    eng.runFrames(9);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root.child(0)->transform().localScale(), glm::vec3(1));
    EXPECT_EQ(root.child(1)->transform().localScale(), glm::vec3(1));
    EXPECT_EQ(body.constraints(), engine::RigidBody::FreezeNone);
    EXPECT_TRUE(root.child(1)->find("Below")->getComponent<engine::BoxCollider>()->enabled())
        << "every collider comes on, also one that was off";
}

}  // namespace

namespace {

TEST_F(SizeAnimationTest, ABodyGrownFromNothingStaysWhereItIs) {
    engine::GameObject& root = eng.scene().createObject("Section");
    engine::GameObject& group = eng.scene().createObject("Group", &root);
    engine::GameObject& platform = eng.scene().createObject("Platform", &group);
    // The offset lies below Group, the child being scaled, so at scale 0 the platform's world
    // position collapses onto the group's origin and must come back to this point as the group
    // grows.
    platform.transform().setLocalPosition({1, 1.2f, 4});
    platform.addComponent<engine::BoxCollider>();
    engine::RigidBody& body = platform.addComponent<engine::RigidBody>();
    body.setMass(4);
    body.setUseGravity(false);
    eng.frame();
    root.setActive(false);
    AnimationObjectManager::Growth(root, glm::vec3(1), 0.3f, {});
    eng.runFrames(40);
    const glm::vec3 p = platform.transform().position();
    // Converting a world position to a local one under a zero scale can divide by zero; a NaN or
    // infinity left by that would show here.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_TRUE(engine::approxEqual(p, {1, 1.2f, 4})) << p.x << " " << p.y << " " << p.z;
    EXPECT_TRUE(platform.getComponent<engine::BoxCollider>()->enabled());
}

}  // namespace

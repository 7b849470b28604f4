#include <gtest/gtest.h>
#include <string>

#include "anim_fixture.h"
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/anim/state_behaviour.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"

// The throw as the game drives it: the player character's controller (layer 0 the body,
// layer 1 the release moment with the hook), its hook behaviour and its release event.

using namespace engine;

namespace {

// Stands in for the thrower: notes the hook and the release event with layer 0's state, and
// the arm's angle at the hook.
class TestThrower : public Component {
  public:
    std::vector<std::string> log;
    float armAtHook = -1;

    void Throw() {
        note("hook");
        armAtHook = gameObject().find("Arm")->transform().localEulerAngles().x;
    }
    void RecordThrow() { note("event"); }
    void note(const std::string& what) {
        log.push_back(what + "@" +
                      std::string(gameObject().getComponent<Animator>()->currentStateName(0)));
    }
};
GLIMMET_REGISTER_COMPONENT(TestThrower, "TestThrower");
GLIMMET_ANIMATION_EVENT(TestThrower, "RecordThrow", &TestThrower::RecordThrow);

class ReleaseHook : public StateBehaviour {
  public:
    void onStateExit(Animator& a, const StateInfo&, int) override {
        a.gameObject().getComponent<TestThrower>()->Throw();
    }
};
GLIMMET_REGISTER_STATE_BEHAVIOUR(ReleaseHook, "ReleaseHook");

// The frame time must not change the order: frames of 1/30 s, of 0.07 s (the release at
// 0.3 s falls inside a frame) and of 0.1 s (the longest frame the engine runs).
class ThrowStatesTest : public ::testing::TestWithParam<float>, public AnimFixture {
  protected:
    ThrowStatesTest() : AnimFixture(GetParam()) {
        go = instantiate(*Resources::load<Template>("Prefabs/Thrower"));
        animator = go->getComponent<Animator>();
        thrower = go->getComponent<TestThrower>();
        engine.runFrames(3);
    }
    // Plays the state and runs frames until layer 0 is back in "Idle", noting each change of
    // layer 0's state in the thrower's log.
    void playToIdle(const char* state) {
        animator->play(state);
        std::string last;
        for (int frame = 0; frame < 100; ++frame) {
            const std::string now(animator->currentStateName(0));
            if (now != last) thrower->log.push_back("state:" + now);
            last = now;
            if (now == "Idle") return;
            engine.frame();
        }
        FAIL() << "never back in Idle";
    }

    GameObject* go = nullptr;
    Animator* animator = nullptr;
    TestThrower* thrower = nullptr;
};

TEST_P(ThrowStatesTest, ThrowLeadsToTheHookThenTheReleaseEventWhileThrowIsCurrentThenIdle) {
    playToIdle("Throw");
    const std::vector<std::string> expected = {"state:Throw", "hook@Throw", "event@Throw",
                                               "state:Idle"};
    EXPECT_EQ(thrower->log, expected);
    EXPECT_NEAR(thrower->armAtHook, 90, 1e-3f) << "the hook sees the pose of the release";
}

TEST_P(ThrowStatesTest, ThrowRevLeadsToItsHookWhileThrowRevIsCurrentThenIdle) {
    playToIdle("Throw_Rev");
    // The reversed body clip passes the release event too, with "Throw_Rev" current: the
    // game's release mark ignores it.
    const std::vector<std::string> expected = {"state:Throw_Rev", "event@Throw_Rev",
                                               "hook@Throw_Rev", "state:Idle"};
    EXPECT_EQ(thrower->log, expected);
    EXPECT_NEAR(thrower->armAtHook, 90, 1e-3f) << "back at the release pose";
}

TEST_P(ThrowStatesTest, ASecondThrowRepeatsTheSameOrder) {
    playToIdle("Throw");
    thrower->log.clear();
    playToIdle("Throw");
    const std::vector<std::string> expected = {"state:Throw", "hook@Throw", "event@Throw",
                                               "state:Idle"};
    EXPECT_EQ(thrower->log, expected);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ThrowStatesTest, ::testing::Values(1.0f / 30, 0.07f, 0.1f),
                         [](const ::testing::TestParamInfo<float>& p) {
                             return std::to_string(int(p.param * 1000 + 0.5f)) + "ms";
                         });

}  // namespace

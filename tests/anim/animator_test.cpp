/*
 * Checks the order in which an Animator fires clip events, runs exit hooks and changes states, and
 * the poses its curves write. Probe and the state behaviours append short notes to one log through
 * gLog; a test steps the engine by frames, or calls advance for one long step, and compares what
 * take returns. Each note ends with layer 0's state at that moment, which is how the tests tell
 * whether a hook ran before or after a change. Frames last 1/30 s, so the frame counts below stand
 * for exact times.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/anim/state_behaviour.h"
#include "platform/core/animatable.h"
#include "platform/core/game_object.h"
#include "platform/core/pose_driver.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"

using namespace engine;
using nlohmann::json;

namespace {

// Points at the running test's log. Components and behaviours are created by type or registered
// name and have no link to the test, so they reach it through this; while it is null, notes are
// dropped.
std::vector<std::string>* gLog = nullptr;

std::string layer0(Animator& a) {
    return std::string(a.currentStateName(0));
}

// Receives the animation events of its object and notes the state layer 0 is in.
class Probe : public Component {
  public:
    void mark() { note("Mark"); }
    void off() {
        // Noted before the object is switched off, so the log shows the state in which the event
        // fired.
        note("Off");
        gameObject().setActive(false);
    }
    // Needs an Animator on the same object, as player() sets up; the result of getComponent is
    // used without a check.
    void note(const char* what) {
        if (gLog) gLog->push_back(what + ("@" + layer0(*gameObject().getComponent<Animator>())));
    }
};
GLIMMET_ANIMATION_EVENT(Probe, "Mark", &Probe::mark);
GLIMMET_ANIMATION_EVENT(Probe, "Off", &Probe::off);

// Notes every exit: "exit:<state>/<layer>@<layer 0's state during the hook>".
class ExitRecorder : public StateBehaviour {
  public:
    // The name and layer belong to the state that ends, while the part after @ is read live from
    // layer 0. So "exit:A/0@C" means that A ended when a play had already moved layer 0 to C.
    void onStateExit(Animator& a, const StateInfo& s, int layer) override {
        if (gLog)
            gLog->push_back("exit:" + std::string(s.name) + "/" + std::to_string(layer) + "@" +
                            layer0(a));
    }
};
GLIMMET_REGISTER_STATE_BEHAVIOUR(ExitRecorder, "TestExitRecorder");

// Plays "C" from its hook.
class Redirect : public StateBehaviour {
  public:
    void onStateExit(Animator& a, const StateInfo&, int) override { a.play("C"); }
};
GLIMMET_REGISTER_STATE_BEHAVIOUR(Redirect, "TestRedirect");

// A widget-like component with one animatable channel.
class Gauge : public Component, public Animatable {
  public:
    // Starts outside the 0 to 1 range of the test's curve, so a value the clip never wrote would
    // stand out.
    float fill = -1;
    bool setAnimatedValue(std::string_view channel, float value) override {
        if (channel != "fill") return false;
        fill = value;
        return true;
    }
};
GLIMMET_REGISTER_COMPONENT(Gauge, "TestGauge");

// "A" (0.5 s): events at 0, 0.2 and the end, the recorder hook, then "B", a 1 s loop with an
// event half way. "C" stays at its end. "Arm" moves along x in A.
constexpr const char* kController = R"({
    "layers": [{
        "states": [
            {"name": "A", "next": "B", "behaviours": ["TestExitRecorder"],
             "clip": {"length": 0.5,
                      "curves": [{"path": "Arm", "property": "localPosition.x",
                                  "keys": [[0, 0], [0.5, 5]]}],
                      "events": [{"time": 0, "function": "Mark"},
                                 {"time": 0.2, "function": "Mark"},
                                 {"time": 0.5, "function": "Mark"}]}},
            {"name": "B", "loop": true, "behaviours": ["TestExitRecorder"],
             "clip": {"length": 1, "events": [{"time": 0.5, "function": "Mark"}]}},
            {"name": "C", "behaviours": ["TestExitRecorder"], "clip": {"length": 0.1}}
        ]}]})";

// Uses EXPECT because ASSERT macros return without a value and so cannot stand in a function that
// returns one. A controller that is refused is reported with its error text, and null is handed
// back.
std::shared_ptr<const AnimatorController> controller(const char* text) {
    std::string error;
    auto c = AnimatorController::fromJson(json::parse(text), error);
    EXPECT_TRUE(c) << error;
    return c;
}

class AnimatorTest : public ::testing::Test, public AnimFixture {
  protected:
    AnimatorTest() { gLog = &log; }
    // Runs before log is destroyed and before the AnimFixture base takes the engine down, so a
    // hook firing during that teardown finds null instead of a dead vector.
    ~AnimatorTest() override { gLog = nullptr; }

    // Arm is created before the controller is set, because curve paths are looked up at that
    // point; children added later need another setController. Each call replaces arm, so with
    // several players it is the last one's.
    Animator& player(const char* text = kController) {
        GameObject& go = scene().createObject("Player");
        arm = &scene().createObject("Arm", &go);
        go.addComponent<Probe>();
        Animator& a = go.addComponent<Animator>();
        a.setController(controller(text));
        return a;
    }
    // Empties the log as it returns it, so each expectation covers only what happened since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    GameObject* arm = nullptr;
};

TEST_F(AnimatorTest, EventsThenTheExitHookWhileTheStateIsCurrentThenTheNextState) {
    Animator& a = player();
    EXPECT_EQ(layer0(a), "A") << "the entry state, from creation";
    engine.runFrames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"Mark@A"}) << "the event at time 0";
    // With the first frame this makes 15 frames, 0.5 s, which is exactly A's length. The events at
    // 0.2 and 0.5 fire, then the hook, and B starts at about 0.
    engine.runFrames(14);  // 0.5 s
    const std::vector<std::string> expected = {"Mark@A", "Mark@A", "exit:A/0@A"};
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(layer0(a), "B");
    EXPECT_NEAR(a.normalizedTime(), 0, 1e-4f);
    EXPECT_EQ(arm->transform().localPosition().x, 5) << "A's last pose stays";
}

// A single step must give the same order as many small ones. Of the 1.2 s, A uses 0.5 and B gets
// the remaining 0.7, which in a clip of 1 s is a normalized time of 0.7.
TEST_F(AnimatorTest, OneLongStepHandlesEverythingInTimeOrder) {
    Animator& a = player();
    engine.runFrames(1);
    take();
    a.play("A");
    a.advance(1.2f);  // A to its end, then 0.7 s into B, past B's event at 0.5
    const std::vector<std::string> expected = {"Mark@A", "Mark@A", "Mark@A", "exit:A/0@A",
                                               "Mark@B"};
    EXPECT_EQ(take(), expected);
    EXPECT_NEAR(a.normalizedTime(), 0.7f, 1e-5f);
}

// B's event at 0.5 s comes round at 0.5, 1.5 and 2.5 s, hence three notes in 3 s. Normalized time
// counts whole passes and reaches 3 instead of wrapping to 0. B has the exit recorder, so an exit
// at a loop's end would show in the log.
TEST_F(AnimatorTest, LoopingStatesRepeatTheirEventsAndNeverExit) {
    Animator& a = player();
    a.play("B");
    engine.runFrames(90);  // 3 s
    const std::vector<std::string> expected = {"Mark@B", "Mark@B", "Mark@B"};
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(layer0(a), "B");
    EXPECT_NEAR(a.normalizedTime(), 3, 1e-4f);
    EXPECT_TRUE(a.currentStateInfo().loop);
}

TEST_F(AnimatorTest, PlayRestartsTheStateWithoutTheHookOfTheStateItCuts) {
    Animator& a = player();
    engine.runFrames(9);  // 0.3 s into A
    take();
    a.play("A");
    EXPECT_EQ(a.normalizedTime(), 0);
    engine.runFrames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"Mark@A"}) << "the event at 0 again";
    // One frame into the restarted A: x runs from 0 to 5 in 0.5 s, so after 1/30 s it is 10/30, a
    // third.
    EXPECT_NEAR(arm->transform().localPosition().x, 1.0f / 3, 1e-4f);

    a.play("C");
    EXPECT_TRUE(take().empty()) << "A was cut short: no exit hook";
    // Ten frames are 0.33 s, well past C's 0.1 s. C carries the exit recorder too, so the empty
    // log below shows that reaching the end of a state without a next is not an exit.
    engine.runFrames(10);
    EXPECT_EQ(layer0(a), "C") << "a state without a next stays";
    EXPECT_EQ(a.normalizedTime(), 1);
    EXPECT_TRUE(take().empty()) << "and never exits";

    // An unknown name leaves the current state alone and logs one warning with the object's name.
    a.play("Nowhere");
    EXPECT_EQ(layer0(a), "C");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "warning: Animator on 'Player' has no state 'Nowhere'");
}

// Covers the two ways of switching a player off, the component and its object, and what each
// return starts from: the entry state, unless a play was made meanwhile, in which case that state.
TEST_F(AnimatorTest, ASwitchedOffPlayerStopsPosingAndFiresNothing) {
    Animator& a = player();
    engine.runFrames(3);
    take();
    EXPECT_TRUE(a.posesHierarchy());
    EXPECT_TRUE(isPosedByDriver(*arm));

    a.setEnabled(false);
    const glm::vec3 pose = arm->transform().localPosition();
    engine.runFrames(30);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(arm->transform().localPosition(), pose);
    EXPECT_FALSE(a.posesHierarchy());
    EXPECT_FALSE(isPosedByDriver(*arm)) << "physics takes over the bodies";

    a.setEnabled(true);
    EXPECT_EQ(layer0(a), "A") << "switching on restarts at the entry state";
    engine.runFrames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"Mark@A"});

    a.gameObject().setActive(false);
    EXPECT_FALSE(a.posesHierarchy());
    // Nothing fires in the following second, although B has an event at 0.5 s. On reactivation the
    // player is in B and not in the entry state A, so the request outlived the pause.
    a.play("B");  // made while off: kept
    engine.runFrames(30);
    EXPECT_TRUE(take().empty());
    a.gameObject().setActive(true);
    EXPECT_EQ(layer0(a), "B");

    // A template built inactive: a play before the first activation is kept too.
    GameObject& later = scene().createObject("Later");
    // Switched off before the Animator is added, so the component has never been active when play
    // is called.
    later.setActive(false);
    Animator& b = later.addComponent<Animator>();
    b.setController(a.controller());
    b.play("C");
    later.setActive(true);
    EXPECT_EQ(layer0(b), "C");
}

// The second event shares the time 0.1 with Off and the third comes at 0.2, both inside the 0.33 s
// that run. Neither may fire, so the player has to look at its object's state after each event,
// even between events of the same moment.
TEST_F(AnimatorTest, AnEventThatDeactivatesTheObjectEndsTheStep) {
    Animator& a = player(R"({"layers": [{"states": [
        {"name": "A", "clip": {"events": [{"time": 0.1, "function": "Off"},
                                          {"time": 0.1, "function": "Mark"},
                                          {"time": 0.2, "function": "Mark"}]}}]}]})");
    engine.runFrames(10);
    EXPECT_EQ(take(), std::vector<std::string>{"Off@A"});
    EXPECT_FALSE(a.gameObject().activeSelf());
}

// TestRedirect is listed first, so layer 0 is already in C when the recorder runs, which gives the
// @C. The hook still receives A as the ending state, and the usual move to B must not then
// overwrite C.
TEST_F(AnimatorTest, APlayInsideAnExitHookReplacesTheMoveToTheNextState) {
    Animator& a = player(R"({"layers": [{"states": [
        {"name": "A", "next": "B", "behaviours": ["TestRedirect", "TestExitRecorder"],
         "clip": {"length": 0.1}},
        {"name": "B"}, {"name": "C"}]}]})");
    engine.runFrames(3);
    EXPECT_EQ(layer0(a), "C");
    EXPECT_EQ(take(), std::vector<std::string>{"exit:A/0@C"})
        << "the later hooks of the ending state still run";
}

// Neither state has a clip, so both end at once and A and B would follow each other forever inside
// one frame. The player stops after a fixed count and reports it; the second frame runs into the
// same circle but adds no second line. Either state may be the one it stops in.
TEST_F(AnimatorTest, ACircleOfEmptyStatesIsCutAndReported) {
    Animator& a = player(R"({"layers": [{"states": [
        {"name": "A", "next": "B"}, {"name": "B", "next": "A"}]}]})");
    engine.runFrames(2);
    ASSERT_EQ(lines.size(), 1u) << "reported once";
    EXPECT_NE(lines[0].find("over 1000 events and state changes in one frame"), std::string::npos);
    EXPECT_TRUE(a.currentStateName() == "A" || a.currentStateName() == "B");
}

// The moments in time order are layer 0's event and layer 1's exit from S, both at 0.3, then the
// exit from T at 0.4 and layer 0's event at 0.5. The tie at 0.3 goes to layer 0. The notes all end
// in @S because layer 0 stays in its only state.
TEST_F(AnimatorTest, LayersOrderMomentsAcrossLayersAndTiesGoToTheLowerLayer) {
    Animator& a = player(R"({"layers": [
        {"states": [{"name": "S", "clip": {"events": [{"time": 0.3, "function": "Mark"},
                                                      {"time": 0.5, "function": "Mark"}]}}]},
        {"states": [{"name": "S", "next": "T", "behaviours": ["TestExitRecorder"],
                     "clip": {"length": 0.3}},
                    {"name": "T", "next": "U", "behaviours": ["TestExitRecorder"],
                     "clip": {"length": 0.1}},
                    {"name": "U"}]}]})");
    a.advance(1.0f);
    const std::vector<std::string> expected = {"Mark@S", "exit:S/1@S", "exit:T/1@S", "Mark@S"};
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(a.currentStateName(1), "U");
}

TEST_F(AnimatorTest, ClipsPoseTransformsActivationAndAnimatableChannels) {
    Animator& a = player(R"({"layers": [
        {"states": [{"name": "S", "clip": {"length": 1, "curves": [
            {"path": "Arm", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]]},
            {"path": "Arm", "property": "localScale", "keys": [[0, [1, 1, 1]], [1, [3, 5, 7]]]},
            {"path": "Arm/Light", "property": "active", "keys": [[0, true], [0.5, false]]},
            {"path": "Arm/Bar", "component": "TestGauge", "channel": "fill",
             "keys": [[0, 0], [1, 1]]},
            {"path": "Arm/Missing", "property": "localPosition", "keys": [[0, [1, 1, 1]]]},
            {"path": "", "property": "localPosition.z", "keys": [[0, 0], [1, 2]]}]}}]},
        {"states": [{"name": "S", "clip": {"curves": [
            {"path": "", "property": "localPosition.z", "keys": [[0, -1]]}]}}]}]})");
    GameObject& light = scene().createObject("Light", arm);
    Gauge& gauge = scene().createObject("Bar", arm).addComponent<Gauge>();
    a.setController(a.controller());  // looks the new children up
    // Half of the 1 s clip: y is half of 90, scale y is halfway from 1 to 5, and the gauge is at
    // 0.5. Layer 0 alone would put z at 1, but layer 1 writes -1 after it.
    engine.runFrames(15);
    EXPECT_NEAR(arm->transform().localEulerAngles().y, 45, 1e-3f);
    EXPECT_NEAR(arm->transform().localScale().y, 3, 1e-4f);
    EXPECT_NEAR(gauge.fill, 0.5f, 1e-5f);
    EXPECT_FALSE(light.activeSelf()) << "stepped: off from 0.5 s";
    EXPECT_EQ(a.transform().localPosition().z, -1) << "the later layer wins";
    EXPECT_TRUE(lines.empty()) << "a missing path is skipped quietly";
}

// At speed -2 the clip starts at its end and loses 2 s of clip time per second. After 3 frames it
// stands at 0.8, where x is 8; the fourth takes it to 0.73, past the event at 0.75. At 15 frames
// it reaches 0, which counts as the end, so the exit hook runs there.
TEST_F(AnimatorTest, ANegativeSpeedPlaysTheClipBackwards) {
    player(R"({"layers": [{"states": [
        {"name": "R", "speed": -2, "next": "E", "behaviours": ["TestExitRecorder"],
         "clip": {"length": 1, "curves": [{"path": "Arm", "property": "localPosition.x",
                                           "keys": [[0, 0], [1, 10]]}],
                  "events": [{"time": 0.75, "function": "Mark"}]}},
        {"name": "E"}]}]})");
    engine.runFrames(3);  // 0.2 s of clip time from the end
    EXPECT_NEAR(arm->transform().localPosition().x, 8, 1e-4f);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "0.75 is 0.25 s from the end";
    engine.runFrames(1);
    EXPECT_EQ(take(), std::vector<std::string>{"Mark@R"});
    engine.runFrames(11);  // 0.5 s
    EXPECT_EQ(take(), std::vector<std::string>{"exit:R/0@R"});
    EXPECT_EQ(arm->transform().localPosition().x, 0);
}

// While the time scale is 0, six frames give the unscaled player 0.2 s of its 0.5 s clip, 0.4, and
// the scaled one nothing. Three frames at scale 1 then bring the scaled player to 0.2 and the one
// at speed 2 to 0.4.
TEST_F(AnimatorTest, SpeedAndUnscaledTime) {
    Animator& scaled = player();
    Animator& unscaled = player();
    unscaled.setUnscaledTime(true);
    Animator& fast = player();
    fast.setSpeed(2);
    Time::setTimeScale(0);
    engine.runFrames(6);
    EXPECT_EQ(scaled.normalizedTime(), 0);
    EXPECT_NEAR(unscaled.normalizedTime(), 0.4f, 1e-4f);
    Time::setTimeScale(1);
    engine.runFrames(3);
    EXPECT_NEAR(scaled.normalizedTime(), 0.2f, 1e-4f);
    EXPECT_NEAR(fast.normalizedTime(), 0.4f, 1e-4f);
}

// Goes through the resource files instead of JSON in the test, so it also covers finding the
// component and its controller by name. States belong to their layer: Idle is found on layer 0 but
// not on layer 1.
TEST_F(AnimatorTest, TemplatesNameTheComponentAndItsController) {
    auto source = Resources::load<Template>("Prefabs/Thrower");
    ASSERT_TRUE(source);
    GameObject* go = instantiate(*source);
    ASSERT_TRUE(go);
    Animator* a = go->getComponent<Animator>();
    ASSERT_TRUE(a && a->controller());
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(layer0(*a), "Idle");
    EXPECT_TRUE(a->hasState("Throw", 1));
    EXPECT_FALSE(a->hasState("Idle", 1));
    engine.runFrames(15);  // half a breath
    EXPECT_NEAR(go->find("Arm")->transform().localEulerAngles().x, 10, 1e-3f);
}

// A plain TEST, because AnimFixture would add the very module whose absence is checked. Two
// animators are created but one error is expected, naming the first.
TEST(AnimatorWithoutModule, SaysWhatToAdd) {
    std::vector<std::string> errors;
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    {
        // The engine gets its own scope so that it is gone before the sink is removed and the
        // errors are counted; messages from its shutdown would be counted too.
        Engine engine;
        engine.scene().createObject("P").addComponent<Animator>();
        engine.scene().createObject("Q").addComponent<Animator>();
    }
    setLogSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Animator on 'P' will not play: add engine::AnimationModule to the engine");
}

}  // namespace

namespace {

// The rotation the engine's Euler convention gives, compared as rotations (q and -q agree).
void expectRotation(const glm::quat& actual, const glm::vec3& euler) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // this limit allows about half a degree. The absolute value makes q and -q equal.
    EXPECT_GT(std::abs(glm::dot(actual, quatFromEuler(euler))), 0.99999f)
        << "expected the rotation of (" << euler.x << ", " << euler.y << ", " << euler.z << ")";
}

// Past ninety degrees of pitch one rotation has several Euler triples, so angles read back from
// the transform could not be continued axis by axis. The checks need the player to keep the angles
// it wrote: at 0.8 s x is 120 and y is 40.
TEST_F(AnimatorTest, EulerAxisCurvesTurnPastNinetyDegreesOfPitchAndAcrossStates) {
    Animator& a = player(R"({"layers": [{"states": [
        {"name": "Swing", "next": "Rest", "clip": {"length": 1, "curves": [
            {"path": "Arm", "property": "localEulerAngles.x", "keys": [[0, 0], [1, 150]]},
            {"path": "Arm", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 50]]}]}},
        {"name": "Rest", "clip": {"length": 1, "curves": [
            {"path": "Arm", "property": "localEulerAngles.x", "keys": [[0, 150], [1, 0]]}]}}
        ]}]})");
    engine.runFrames(24);  // 0.8 s
    expectRotation(arm->transform().localRotation(), {120, 40, 0});
    engine.runFrames(9);  // 0.1 s into Rest: y keeps 50 from Swing
    EXPECT_EQ(a.currentStateName(), "Rest");
    expectRotation(arm->transform().localRotation(), {135, 50, 0});
    arm->transform().setLocalEulerAngles({0, 20, 0});  // turned by something else
    // Rest is now 0.2 s in, so x is 150 less a fifth, 120. Its clip has no curve for y, so y must
    // come from the outside change, 20, and not from the 50 left by Swing.
    engine.runFrames(3);
    expectRotation(arm->transform().localRotation(), {120, 20, 0});
}

}  // namespace

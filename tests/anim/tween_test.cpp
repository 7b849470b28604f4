/*
 * Tests single tweens: how values follow the curve over game time, how delays, completions and
 * kills behave, and what handles report afterwards. The tests step the engine in frames of 1/30 s,
 * so 15 frames are half of a one-second tween and expected values follow from the frame count.
 * Tweens live in shared state behind the static Tweens functions, and a Tween is a handle that may
 * outlast what it refers to. Later tests cover destroyed targets, the capacity warning and handles
 * kept from an earlier run.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "anim_fixture.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test, public AnimFixture {
  protected:
    GameObject& object(const char* name = "A") { return scene().createObject(name); }
};

// A component standing in for a camera: its orthographic size is tweened through a getter and
// a setter.
class Lens : public Component {
  public:
    // The getter and setter lambdas in the tests reach this field directly, so a tween on it must
    // stop once the component is destroyed.
    float size = 5;
};

struct TimingRow {
    Ease curve;
    float timeScale;
    int frames;  // of 1/30 s
    float x;     // expected position after them (1 s tween from 0 to 10)
    bool done;
};

TEST_F(TweenTest, PositionFollowsTheCurveOverGameTime) {
    // Progress is frames / 30 * timeScale, then eased. Six frames at scale 2 give 0.4 and so x =
    // 4; 15 frames of OutQuad give 1 - 0.5 * 0.5 = 0.75 and so 7.5. At scale 0 game time stands
    // still, and 60 frames change nothing.
    const TimingRow rows[] = {
        {Ease::Linear, 1, 0, 0, false},          {Ease::Linear, 1, 15, 5, false},
        {Ease::Linear, 1, 29, 29.0f / 3, false}, {Ease::Linear, 1, 30, 10, true},
        {Ease::OutQuad, 1, 15, 7.5f, false},     {Ease::OutQuad, 1, 30, 10, true},
        {Ease::InQuad, 1, 15, 2.5f, false},      {Ease::Linear, 0, 60, 0, false},
        {Ease::Linear, 2, 6, 4, false},          {Ease::Linear, 2, 15, 10, true},
        {Ease::OutQuad, 2, 15, 10, true},
    };
    for (const TimingRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "ease " << int(row.curve) << " scale " << row.timeScale
                                        << " frames " << row.frames);
        Time::setTimeScale(row.timeScale);
        // A new object for each row, so that every tween starts from x = 0.
        GameObject& go = object();
        int completions = 0;
        Tween t = Tweens::move(go, {10, 0, 0}, 1.0f).setEase(row.curve).onComplete([&] {
            ++completions;
        });
        engine.runFrames(row.frames);
        EXPECT_NEAR(go.transform().position().x, row.x, 1e-4f);
        EXPECT_EQ(completions, row.done ? 1 : 0);
        EXPECT_EQ(t.isActive(), !row.done);
        if (row.done) {
            engine.runFrames(5);
            EXPECT_EQ(completions, 1) << "a completion runs once";
        }
        // Unfinished rows leave a tween behind whose completion refers to this iteration's
        // counter. It has to go before the counter does, and before the next row runs frames.
        Tweens::killAll();
    }
}

TEST_F(TweenTest, TheDefaultEasingIsOutQuadratic) {
    GameObject& go = object();
    Tweens::moveLocal(go, {0, 8, 0}, 1.0f);
    engine.runFrames(15);
    // Half way, OutQuad has covered 0.75 of the distance, and 0.75 * 8 = 6. A linear default would
    // give 4.
    EXPECT_NEAR(go.transform().localPosition().y, 6.0f, 1e-4f);
}

TEST_F(TweenTest, EveryPropertyKindReachesHalfWayAndItsExactEnd) {
    GameObject& parent = object("Parent");
    // The offset separates world from local space: a tween that wrote its world target as a local
    // position would end at 210 instead of 110.
    parent.transform().setPosition({100, 0, 0});
    GameObject& go = scene().createObject("Child", &parent);
    Lens& lens = go.addComponent<Lens>();
    go.transform().setLocalEulerAngles({0, 350, 0});

    Tweens::move(go, {110, 0, 0}, 1).setEase(Ease::Linear);  // world: local x goes 0 -> 10
    Tweens::rotate(go, {0, 10, 0}, 1).setEase(Ease::Linear);
    Tweens::scale(go, {3, 3, 3}, 1).setEase(Ease::Linear);
    // The tween is given a component, a way to read its value and a way to write it, then the end
    // value and the duration. From 5 to 3 it passes 4 half way.
    Tweens::to(
        lens, [&] { return lens.size; }, [&](float v) { lens.size = v; }, 3, 1)
        .setEase(Ease::Linear);

    engine.runFrames(15);
    EXPECT_NEAR(go.transform().localPosition().x, 5, 1e-4f);
    // 350 -> 10 the short way passes 0, not 180.
    const float yaw = go.transform().eulerAngles().y;
    // An angle close to 0 may be read back as 0.001 or as 359.999, so the distance to 0 is
    // measured both ways round.
    EXPECT_LT(std::min(yaw, 360 - yaw), 0.01f) << yaw;
    EXPECT_NEAR(go.transform().localScale().x, 2, 1e-4f);
    EXPECT_NEAR(lens.size, 4, 1e-4f);

    engine.runFrames(15);
    // End values are compared exactly, because the last step must write the target itself and not
    // a rounded blend. The yaw keeps a tolerance, as it is read back from a rotation.
    EXPECT_EQ(go.transform().position(), glm::vec3(110, 0, 0));
    EXPECT_NEAR(go.transform().eulerAngles().y, 10, 1e-3f);
    EXPECT_EQ(go.transform().localScale(), glm::vec3(3));
    EXPECT_EQ(lens.size, 3);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, LocalRotationTurnsTheShortWayRelativeToTheParent) {
    GameObject& parent = object("Parent");
    parent.transform().setLocalEulerAngles({0, 90, 0});
    GameObject& go = scene().createObject("Child", &parent);
    go.transform().setLocalEulerAngles({0, 0, 0});
    Tweens::rotateLocal(go, {0, 270, 0}, 1).setEase(Ease::Linear);  // -90: the short way
    engine.runFrames(15);
    // Half of -90 is -45, which reads as 315. The long way round would be at 135 here.
    EXPECT_NEAR(go.transform().localEulerAngles().y, 315, 1e-3f);
    engine.runFrames(15);
    EXPECT_NEAR(go.transform().localEulerAngles().y, 270, 1e-3f);
    // The parent's 90 and the local 270 add up to a full turn.
    EXPECT_NEAR(go.transform().eulerAngles().y, 0, 1e-3f);
}

TEST_F(TweenTest, DelayWaitsInGameTimeAndReadsTheStartValueWhenItEnds) {
    GameObject& go = object();
    Tweens::moveLocal(go, {10, 0, 0}, 1).setEase(Ease::Linear).setDelay(0.5f);
    // Ten of the 15 delay frames have passed, so the move below happens while the tween still
    // waits.
    engine.runFrames(10);
    go.transform().setLocalPosition({4, 0, 0});  // moved while the tween waits
    engine.runFrames(5);
    EXPECT_EQ(go.transform().localPosition().x, 4) << "still waiting after 0.5 s";
    // These 15 frames are the first half of the tween itself: 4 + (10 - 4) / 2 = 7. Had the start
    // been read at creation, the result would be 5.
    engine.runFrames(15);
    EXPECT_NEAR(go.transform().localPosition().x, 7, 1e-4f) << "half way from 4 to 10";
}

TEST_F(TweenTest, ACompletionMayStartTheNextTweenWhichBeginsNextFrame) {
    // A pop then a shrink, the size animation of a section.
    GameObject& go = object();
    int shrunk = 0;
    std::vector<uint64_t> frames;
    // The completion creates a tween while the tweens are being updated, so the update has to cope
    // with additions. Both callbacks refer to locals of the test, which outlive the frames run
    // below.
    Tweens::scale(go, glm::vec3(1.15f), 0.15f).onComplete([&] {
        frames.push_back(Time::frameCount());
        Tweens::scale(go, glm::vec3(0), 0.3f).onComplete([&] {
            frames.push_back(Time::frameCount());
            ++shrunk;
        });
    });
    engine.runFrames(4);
    EXPECT_TRUE(frames.empty()) << "0.133 s < 0.15 s";
    // The fifth frame brings the time to 0.167 s and passes the 0.15 s end.
    engine.runFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(go.transform().localScale(), glm::vec3(1.15f))
        << "the chained tween does not move in the frame it was created";
    engine.runFrames(20);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1] - frames[0], 9u) << "0.3 s is 9 frames of 1/30 s";
    EXPECT_EQ(go.transform().localScale(), glm::vec3(0));
    EXPECT_EQ(shrunk, 1);
}

TEST_F(TweenTest, KillStopsOnlyTheTargetsTweensWithoutCompletion) {
    GameObject& a = object("A");
    GameObject& b = object("B");
    Lens& lens = a.addComponent<Lens>();
    int completions = 0;
    const auto count = [&] { ++completions; };
    Tweens::move(a, {10, 0, 0}, 1).onComplete(count);
    Tweens::scale(a, glm::vec3(2), 1).onComplete(count);
    Tweens::to(
        lens, [&] { return lens.size; }, [&](float v) { lens.size = v; }, 1, 1)
        .onComplete(count);
    Tween other = Tweens::move(b, {10, 0, 0}, 1).onComplete(count);
    engine.runFrames(10);
    const glm::vec3 frozen = a.transform().position();

    // The count covers the move, the scale and the tween on the Lens component, as killing an
    // object includes its components.
    EXPECT_EQ(Tweens::kill(a), 3) << "the component's tween belongs to its object";
    // With the ten frames before, b has had 40 frames, more than the 30 its tween needs.
    engine.runFrames(30);
    EXPECT_EQ(a.transform().position(), frozen);
    EXPECT_FALSE(other.isActive()) << "b's tween ran to its end";
    EXPECT_EQ(b.transform().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(completions, 1) << "only b's tween completed";
    EXPECT_EQ(Tweens::kill(a), 0);
}

TEST_F(TweenTest, KillAllAndHandleKillStopEverythingAlsoFromACompletion) {
    GameObject& a = object("A");
    GameObject& b = object("B");
    int completions = 0;
    // Declared ahead of the first tween so that its completion can refer to the handle, which is
    // assigned only afterwards but before any frame runs.
    Tween second;
    // Both end in the same frame; the first one's completion kills the second before its turn.
    Tweens::move(a, {1, 0, 0}, 0.1f).onComplete([&] {
        ++completions;
        second.kill();
    });
    second = Tweens::move(b, {1, 0, 0}, 0.1f).onComplete([&] { ++completions; });
    engine.runFrames(3);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(second.isActive());

    Tween t1 = Tweens::move(a, {5, 0, 0}, 0.2f);
    // This one ends at 0.1 s, when t1 is half way in time and t3 has barely begun, so killAll runs
    // in the middle of an update with both still active.
    Tweens::move(a, {5, 0, 0}, 0.1f).onComplete([&] {
        ++completions;
        Tweens::killAll();
    });
    Tween t3 = Tweens::move(b, {5, 0, 0}, 1).onComplete([&] { ++completions; });
    engine.runFrames(3);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(t1.isActive());
    EXPECT_FALSE(t3.isActive());
    EXPECT_EQ(Tweens::activeCount(), 0);

    Tween t4 = Tweens::move(a, {9, 0, 0}, 1);
    // No frame has run since the tween was created, so a must stay at 5, where the 0.1 s tween
    // left it.
    t4.kill();
    t4.kill();  // harmless
    EXPECT_FALSE(t4.isActive());
    engine.runFrames(2);
    EXPECT_EQ(a.transform().position().x, 5);
}

TEST_F(TweenTest, TwoTweensOnOnePropertyBothRunAndTheNewerWritesLast) {
    GameObject& go = object();
    int done = 0;
    Tweens::scale(go, glm::vec3(2), 2).setEase(Ease::Linear).onComplete([&] { ++done; });
    engine.runFrames(15);  // 1.25
    Tweens::scale(go, glm::vec3(4), 0.5f).setEase(Ease::Linear).onComplete([&] { ++done; });
    engine.runFrames(1);
    // The older one writes 1 + 16/60 first; the newer one starts from that and writes after.
    const float older = 1 + 16.0f / 60;
    // The older value is about 1.267. The newer tween lasts 15 frames, so its first step covers
    // 1/15 of the way from there to 4 and gives about 1.449.
    EXPECT_NEAR(go.transform().localScale().x, older + (4 - older) / 15, 1e-4f);
    engine.runFrames(14);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(go.transform().localScale().x, 4);
    // With the newer tween gone, the older one's value shows again: frame 31 of 60 gives about
    // 1.517, a jump back from 4.
    engine.runFrames(1);
    EXPECT_NEAR(go.transform().localScale().x, 1 + 31.0f / 60, 1e-4f) << "the older one still runs";
    engine.runFrames(29);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(go.transform().localScale().x, 2);
}

TEST_F(TweenTest, ADestroyedTargetStopsItsTweensSilently) {
    GameObject& go = object();
    GameObject& holder = object("Holder");
    Lens& lens = holder.addComponent<Lens>();
    int completions = 0;
    Tween t = Tweens::move(go, {1, 0, 0}, 0.5f).onComplete([&] { ++completions; });
    Tween f = Tweens::to(
                  lens, [&] { return lens.size; }, [&](float v) { lens.size = v; }, 0, 0.5f)
                  .onComplete([&] { ++completions; });
    engine.runFrames(2);
    scene().destroy(go);
    // Here only the component is destroyed while its object lives on, which must stop the tween
    // just the same.
    scene().destroy(lens);
    engine.runFrames(30);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(f.isActive());
    EXPECT_EQ(completions, 0);
    // The message is built only when the check fails, and then lines has a first element to read.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(TweenTest, GoingBeyondTheCapacityWarnsUnlessTheLogLevelIsErrorOnly) {
    GameObject& go = object();
    // Room for two tweens and one sequence, so the third tween is the first to go over.
    Tweens::setCapacity(2, 1);
    for (int i = 0; i < 3; ++i) Tweens::move(go, {1, 0, 0}, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("warning: tweens: tween capacity exceeded, grown to 4"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(Tweens::activeCount(), 3) << "the extra tween still runs";

    // From here on, six tweens exceed the grown capacity of 4 and two sequences exceed 1, but
    // warnings are filtered out and the line count stays at 1.
    Tweens::setLogLevel(LogLevel::Error);
    for (int i = 0; i < 3; ++i) Tweens::move(go, {1, 0, 0}, 1);
    Tweens::sequence();
    Tweens::sequence();
    EXPECT_EQ(lines.size(), 1u);
    // Six tweens and two empty sequences; a sequence counts as active before it has any items.
    EXPECT_EQ(Tweens::activeCount(), 8);
}

}  // namespace

namespace {

TEST(TweenHandles, AHandleFromAnEarlierRunNeverResolves) {
    Tween old;
    {
        // The inner scope ends the first run while the handle lives on outside it.
        AnimFixture first;
        old = Tweens::move(first.scene().createObject("A"), {1, 0, 0}, 1);
        EXPECT_TRUE(old.isActive());
    }
    AnimFixture second;
    Tween fresh = Tweens::move(second.scene().createObject("A"), {1, 0, 0}, 1);
    // With equal indexes the slot alone cannot tell the two handles apart, so the checks below
    // prove that something else in the handle does. Otherwise killing the old one would stop the
    // fresh tween.
    EXPECT_EQ(fresh.id().index, old.id().index) << "the same slot";
    EXPECT_FALSE(old.isActive());
    old.kill();
    EXPECT_TRUE(fresh.isActive());
}

}  // namespace

/*
 * Tests sequences, which run tweens, intervals and callbacks one after another or side by side.
 * Each test builds a sequence, steps the engine by frames of 1/30 s and then looks at the
 * transforms, the completions or the logged errors. They also fix how a sequence reacts when one
 * of its targets is killed, when a target is destroyed, and when something is added too late.
 */
#include <gtest/gtest.h>

#include "anim_fixture.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"

using namespace engine;

namespace {

class SequenceTest : public ::testing::Test, public AnimFixture {};

TEST_F(SequenceTest, ItemsRunInTurnJoinedOnesTogetherAndTheCompletionRunsLast) {
    GameObject& a = scene().createObject("A");
    GameObject& b = scene().createObject("B");
    std::vector<std::string> log;
    // Notes the frame in which a callback ran, so the log proves both the order and the timing.
    // The returned callback refers to log, which therefore has to outlive the sequence.
    const auto mark = [&](const char* what) {
        return [&log, what] {
            log.push_back(what + std::string("@") + std::to_string(Time::frameCount()));
        };
    };
    Tweens::sequence()
        .append(Tweens::moveLocal(a, {3, 0, 0}, 0.1f).setEase(Ease::Linear).onComplete(mark("a1")))
        .join(Tweens::moveLocal(b, {0, 3, 0}, 0.2f).setEase(Ease::Linear).onComplete(mark("b")))
        .appendInterval(0.1f)
        .appendCallback(mark("call"))
        .append(Tweens::moveLocal(a, {0, 0, 0}, 0.1f).setEase(Ease::Linear).onComplete(mark("a2")))
        .onComplete(mark("done"));
    EXPECT_EQ(Tweens::activeCount(), 1) << "the tweens run inside the sequence";

    // Two frames are 0.0667 s: a has covered two thirds of its 0.1 s and stands at 2, b one third
    // of its 0.2 s and stands at 1.
    engine.runFrames(2);
    EXPECT_NEAR(a.transform().localPosition().x, 2, 1e-4f) << "the first item runs at once";
    EXPECT_NEAR(b.transform().localPosition().y, 1, 1e-4f) << "the joined item beside it";
    engine.runFrames(20);
    // a1 ends at 0.1 s (frame 3), b at 0.2 s (frame 6); the interval runs from b's end to
    // 0.3 s (frame 9) where the callback and a2 start; a2 and the sequence end at 0.4 s.
    const std::vector<std::string> expected = {"a1@3", "b@6", "call@9", "a2@12", "done@12"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(a.transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(b.transform().localPosition(), glm::vec3(0, 3, 0));
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(SequenceTest, KillingATargetKillsTheSequencesHoldingItsTweens) {
    GameObject& a = scene().createObject("A");
    GameObject& b = scene().createObject("B");
    int done = 0;
    Sequence s = Tweens::sequence()
                     .append(Tweens::scale(a, glm::vec3(2), 0.2f))
                     .append(Tweens::scale(b, glm::vec3(2), 0.2f))
                     .onComplete([&] { ++done; });
    // Killed before any frame runs, so its scale to 3 must not disturb a.
    Sequence cancelled = Tweens::sequence().append(Tweens::scale(a, glm::vec3(3), 0.1f));
    cancelled.kill();
    EXPECT_FALSE(cancelled.isActive());
    engine.runFrames(2);
    // The tween of b is still waiting behind a's, yet killing b finds it and ends the whole
    // sequence, a's running tween included. That leaves a at about 1.56, 5/9 of the way from 1 to
    // 2.
    EXPECT_EQ(Tweens::kill(b), 1);
    EXPECT_FALSE(s.isActive());
    engine.runFrames(20);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(b.transform().localScale(), glm::vec3(1)) << "b's tween never started";
    EXPECT_LT(a.transform().localScale().x, 2);
}

TEST_F(SequenceTest, ADestroyedTargetSkipsItsItemAndTheSequenceGoesOn) {
    GameObject& a = scene().createObject("A");
    GameObject& b = scene().createObject("B");
    int done = 0;
    Tweens::sequence()
        .append(Tweens::scale(a, glm::vec3(2), 0.2f))
        .append(Tweens::scale(b, glm::vec3(2), 0.2f))
        .onComplete([&] { ++done; });
    // Unlike a kill, destroying the object costs the sequence only that item: b is still scaled
    // and the completion runs.
    scene().destroy(a);
    engine.runFrames(20);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(b.transform().localScale(), glm::vec3(2));
}

TEST_F(SequenceTest, OnlyFreshTweensJoinAndOnlyBeforeTheSequenceStarts) {
    GameObject& a = scene().createObject("A");
    Tween running = Tweens::scale(a, glm::vec3(2), 1);
    // One frame is enough to start the tween, after which it is no longer fresh and cannot be
    // taken into a sequence.
    engine.runFrames(1);
    Sequence s = Tweens::sequence().appendInterval(1).append(running);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error: tweens: only a fresh tween"), std::string::npos);
    // The interval of 1 s keeps the sequence alive, so the append below is refused because it has
    // started, not because it has ended.
    engine.runFrames(1);
    s.append(Tweens::scale(a, glm::vec3(3), 1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("cannot grow once it has started"), std::string::npos);
    EXPECT_TRUE(running.isActive()) << "a refused tween keeps running on its own";
}

}  // namespace

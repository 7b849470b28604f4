/*
 * Boots the game headless on a scratch stage and plays it with scripted presses, stepping frames
 * until the game reaches the state a test waits for. The fixture's constructor builds the runtime,
 * and startPlay must come first to bring it from boot into play. Each throw then follows one
 * cycle: wait for readyToThrow, let fingerFor search for an aim that reaches the catcher, press
 * there with throwAt, and poll the catcher's holdBall. The aim search reads the live thrower and
 * its ball, so it depends on that wait.
 */
#include "boot/game_runtime.h"
#include "content_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/painter2d.h"
#include "platform/widgets/event_system.h"
#include "scratch_content.h"
#include "stage/game_manager.h"
#include "stage_description.h"
#include "ui/enums.h"
#include "ui/ui_manager.h"

// The section that asks for two balls, played as a person would: one throw at each catcher,
// each aimed by finger, in the proposed main scene.

namespace {

StageFileResult twoCatcherStage() {
    return makeStageFile(R"({"label": "Two", "stamp": "1",
        "objects": [{"template": "Prefabs/Sections/TwoFriends2", "position": [0, 0, 0]}]})");
}

class TwoCatchersTest : public ::testing::Test {
  protected:
    TwoCatchersTest() : content({{1, twoCatcherStage().text}}) {
        BootOptions options;
        options.headless = true;
        options.contentDir = content.root();
        options.dataDir = content.saves();
        options.playStage = 1;
        runtime = std::make_unique<GameRuntime>(options);
    }
    engine::Engine& eng() { return runtime->engine(); }
    // Steps a frame before each check, so the state at the moment of the call is not tested by
    // itself. Gives up with false after maxFrames frames.
    bool runUntil(const std::function<bool()>& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            eng().frame();
            if (condition()) return true;
        }
        return false;
    }
    // The manager and the thrower can both be absent while the game is still starting, so they are
    // tested before their fields are read. A loaded bullet is not enough: it must also be parented
    // to the hand.
    bool readyToThrow() const {
        const UIManager* ui = UIManager::Instance.get();
        const NewTrajectory* t = thrower();
        return ui && ui->isGame && t && t->bullet && t->canShoot && !t->throwAnimation &&
               t->bullet->parent() == t->handle.get();
    }
    const NewTrajectory* thrower() const {
        const GameManager* gm = GameManager::existingInstance();
        return gm ? gm->trajectoryPlayer.get() : nullptr;
    }
    // The middle of the widest run of finger positions (0.4 up the screen) whose throw reaches
    // the catcher, or -1.
    float fingerFor(const Catcher& catcher) const {
        // Dereferences the thrower and its bullet unchecked, so call this only after readyToThrow
        // has returned true.
        const NewTrajectory& t = *thrower();
        const glm::vec3 start = t.newHandle->transform().position();
        const float radius = t.bullet->getComponent<engine::SphereCollider>()->radius();
        const glm::vec2 screen(engine::screenSize());
        float best = -1, bestLength = 0, runStart = -1;
        // The scan goes one sample beyond the right edge. That sample counts as a miss, which
        // closes a run of hits still open at the edge; without it such a run would be lost.
        for (float x = 0; x <= screen.x + 2; x += 2) {
            // A path that reaches anything other than this catcher, the other catcher included, is
            // a miss.
            const bool hits =
                x <= screen.x &&
                pathReaches(start, catcher.gameObject(), NewTrajectory::AimX({x, screen.y * 0.4f}),
                            radius) == &catcher;
            if (hits && runStart < 0) runStart = x;
            if (!hits && runStart >= 0) {
                // Strictly longer, so the leftmost of equally wide runs is kept. A single hit has
                // length 2 and still counts.
                if (x - runStart > bestLength) {
                    bestLength = x - runStart;
                    // The last hit was one step before x. With hits from 100 to 108, the run
                    // closes at x = 110 and gives (100 + 108) / 2 = 104.
                    best = (runStart + x - 2) / 2;
                }
                runStart = -1;
            }
        }
        return best;
    }
    // Holds the finger down for three frames, then lets go. No frame runs after the release here,
    // so the caller has to step on for the throw to play out.
    void throwAt(float fingerX) {
        const glm::vec2 finger(fingerX, float(engine::screenSize().y) * 0.4f);
        runtime->scriptedInput()->press(finger);
        eng().runFrames(3);
        runtime->scriptedInput()->release();
    }

    // Boots, waits for the main menu and taps the stage, as a player starts play.
    void startPlay() {
        ASSERT_TRUE(runtime->boot());
        ASSERT_TRUE(runUntil(
            [] {
                const UIManager* ui = UIManager::Instance.get();
                return ui && ui->CURRSTATE == Enums::UISTATE::MAINMENU;
            },
            600))
            << "never reached the main menu";
        // Tap the stage once the loading screen has gone.
        const glm::vec2 stage = glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.45f);
        ASSERT_TRUE(runUntil([&] { return !engine::EventSystem::raycast(stage); }, 60));
        runtime->scriptedInput()->press(stage);
        eng().runFrames(2);
        runtime->scriptedInput()->release();
    }

    // Declared before the runtime, so it is built first and destroyed last: the runtime is given
    // its content and save folders.
    ScratchContent content;
    std::unique_ptr<GameRuntime> runtime;
};

TEST_F(TwoCatchersTest, OneThrowAtEachCatcherWinsTheSection) {
    // The constructor uses the stage text without looking at the result, so a bad description is
    // reported here, before the boot.
    ASSERT_TRUE(twoCatcherStage().ok());
    startPlay();
    ASSERT_TRUE(runUntil([&] { return readyToThrow(); }, 300)) << "never ready to throw";
    GameManager* gm = GameManager::existingInstance();
    const auto catchers = gm->GetCurrentSection()->getComponentsInChildren<Catcher>();
    ASSERT_EQ(catchers.size(), 2u);
    for (size_t i = 0; i < catchers.size(); ++i) {
        // For the second throw this waits until a new ball is in the hand.
        ASSERT_TRUE(runUntil([&] { return readyToThrow(); }, 120)) << "no ball for throw " << i;
        const float x = fingerFor(*catchers[i]);
        ASSERT_GE(x, 0) << catchers[i]->gameObject().name() << " cannot be reached";
        throwAt(x);
        ASSERT_TRUE(runUntil([&] { return bool(catchers[i]->holdBall); }, 90))
            << catchers[i]->gameObject().name() << " did not catch the ball";
        if (i == 0) {
            EXPECT_EQ(gm->ballCatch, 1) << "one catch of two";
            EXPECT_EQ(UIManager::Instance->CURRSTATE, Enums::UISTATE::GAMEPLAY);
        }
    }
    const bool won =
        runUntil([&] { return UIManager::Instance->CURRSTATE == Enums::UISTATE::WIN; }, 60);
    EXPECT_TRUE(won) << "two catches finish the last section";
    // Play began at stage 1, so the saved level moves from 1 to 2.
    EXPECT_EQ(UIManager::Instance->userData.level, 2) << "the win saved the next stage";
}

// The second ball thrown at the catcher that already holds the first: the held ball drops
// out of the hand as one body and comes to rest on the ground, whatever it touches on the way.
TEST_F(TwoCatchersTest, AHeldBallLetGoByASecondBallRestsOnTheGround) {
    startPlay();
    ASSERT_TRUE(runUntil([&] { return readyToThrow(); }, 300)) << "never ready to throw";
    const Catcher& catcher = *GameManager::existingInstance()
                                  ->GetCurrentSection()
                                  ->getComponentsInChildren<Catcher>()[0];
    // Worked out once and used for both throws, so the second ball is aimed just like the first.
    const float x = fingerFor(catcher);
    ASSERT_GE(x, 0);
    throwAt(x);
    ASSERT_TRUE(runUntil([&] { return bool(catcher.holdBall); }, 90)) << "no catch";
    // Keeps its own handle on the first ball, because the catcher's holdBall may change when the
    // ball is let go.
    const engine::Ref<engine::GameObject> held = catcher.holdBall;
    ASSERT_TRUE(runUntil([&] { return readyToThrow(); }, 120)) << "no second ball";
    // The second ball is not caught and comes to rest: the attempt must stay on to watch.
    GameManager::existingInstance()->ballStopped = {};
    throwAt(x);
    ASSERT_TRUE(runUntil([&] { return !held->parent(); }, 90)) << "the held ball was not let go";
    eng().runFrames(4 * 30);
    ASSERT_TRUE(held);
    // Exactly one rigid body must be left on the ball after the catch and the drop.
    EXPECT_EQ(held->getComponents<engine::RigidBody>().size(), 1u);
    const engine::RigidBody* body = held->getComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(runUntil([&] { return body->isSleeping(); }, 10 * 30)) << "still moving";
    const float radius = held->getComponent<engine::SphereCollider>()->radius();
    // A sphere resting on ground at height 0 has its centre one radius up.
    EXPECT_NEAR(held->transform().position().y, radius, 0.1f) << "on the ground";
}

}  // namespace

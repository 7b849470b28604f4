#include "content_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/physics/rigid_body.h"
#include "play/ball.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"

// The player glimmet's throw as the real thrower sees it: its controller, its release hook and
// its release mark, with a ball in the hand.

using engine::GameObject;

namespace {

class PlayerThrowTest : public ContentTest {
  protected:
    void SetUp() override {
        player = make("Prefabs/Player/Glimmet");
        ASSERT_TRUE(player);
        character = player->find("Character");
        thrower = character->getComponent<NewTrajectory>();
        animator = character->getComponent<engine::Animator>();
        ASSERT_TRUE(thrower && animator);
        gm = &eng.scene().createObject("Managers").addComponent<GameManager>();
        gm->trajectoryPlayer = thrower;
        eng.runFrames(2);
        // A ball in the hand, as the reload leaves it.
        ballObject = make("Prefabs/Player/Balls/Ball", thrower->handle.get());
        ASSERT_TRUE(ballObject);
        ballObject->transform().setLocalPosition(glm::vec3(0));
        thrower->bullet = ballObject;
        thrower->ball = ballObject->getComponent<Ball>();
        thrower->rbBullet = ballObject->getComponent<engine::RigidBody>();
        eng.runFrames(3);
    }
    // The hand in the thrower's own frame.
    glm::vec3 hand() const {
        return character->transform().inverseTransformPoint(
            thrower->handle->transform().position());
    }
    // Steps frames until layer 0 is back in "Idle", writing what happened in each frame.
    void playToIdle(const char* state) {
        animator->play(state);
        for (int frame = 0; frame < 90; ++frame) {
            const bool wasShooting = thrower->shoot;
            const int wasMarked = thrower->ball->throwPos;
            const glm::vec3 h = hand();
            eng.frame();
            const std::string now(animator->currentStateName(0));
            if (!wasShooting && thrower->shoot) {
                log.push_back("hook@" + now);
                handAtHook = h;
                flightHeight = thrower->trajectories[0]->transform().position().y;
            }
            if (wasMarked < 0 && thrower->ball->throwPos >= 0) log.push_back("mark@" + now);
            if (ballObject->parent() == thrower->handle.get() && !inHand)
                log.push_back("back@" + now);
            inHand = ballObject->parent() == thrower->handle.get();
            lowestZBeforeHook =
                thrower->shoot ? lowestZBeforeHook : std::min(lowestZBeforeHook, h.z);
            highestBeforeHook =
                thrower->shoot ? highestBeforeHook : std::max(highestBeforeHook, h.y);
            if (now == "Idle") {
                log.push_back("Idle");
                return;
            }
        }
        FAIL() << "never back in Idle";
    }

    GameObject* player = nullptr;
    GameObject* character = nullptr;
    GameObject* ballObject = nullptr;
    NewTrajectory* thrower = nullptr;
    engine::Animator* animator = nullptr;
    GameManager* gm = nullptr;
    std::vector<std::string> log;
    bool inHand = true;
    glm::vec3 handAtHook{0};
    float flightHeight = 0;
    float lowestZBeforeHook = 10, highestBeforeHook = -10;
};

TEST_F(PlayerThrowTest, ThrowReleasesTheBallThenMarksTheReleaseThenGoesBackToIdle) {
    EXPECT_EQ(animator->currentStateName(0), "Idle");
    playToIdle("Throw");
    const std::vector<std::string> expected = {"hook@Throw", "mark@Throw", "Idle"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(problems.empty()) << problemText();
    // The mark falls inside the recording the throw started.
    EXPECT_EQ(thrower->ball->throwPos % 2, 1);
    EXPECT_EQ(ballObject->parent(), nullptr) << "the ball left the hand";
    EXPECT_EQ(ballObject->transform().position(), thrower->trajectories[0]->transform().position());
}

TEST_F(PlayerThrowTest, TheArmWindsUpBehindAndReleasesHighInFront) {
    const glm::vec3 rest = hand();
    playToIdle("Throw");
    EXPECT_LT(lowestZBeforeHook, rest.z - 0.25f) << "the wind-up takes the hand back";
    EXPECT_GT(highestBeforeHook, rest.y + 0.5f) << "and up over the shoulder";
    EXPECT_GT(handAtHook.z, rest.z + 0.15f) << "released in front";
    EXPECT_GT(handAtHook.y, rest.y + 0.4f) << "released high";
    // The ball flies at the hand's height at the release (the dots are lifted to it): the
    // preview's start point is at about that height, so the dots show where the ball goes.
    EXPECT_NEAR(flightHeight, thrower->newHandle->transform().position().y, 0.12f);
    for (const auto& dot : thrower->trajectories)
        EXPECT_FLOAT_EQ(dot->transform().position().y, flightHeight);
}

TEST_F(PlayerThrowTest, ThrowRevBringsTheBallBackToTheHandThenGoesBackToIdle) {
    playToIdle("Throw");
    log.clear();
    playToIdle("Throw_Rev");
    // Played backwards the clip passes the release mark first; the thrower ignores it there.
    const std::vector<std::string> expected = {"back@Throw_Rev", "Idle"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(thrower->bullet.get(), ballObject);
    EXPECT_EQ(ballObject->transform().localPosition(), glm::vec3(0));
}

TEST_F(PlayerThrowTest, EveryThrowPlaysTheSameWay) {
    for (int i = 0; i < 3; ++i) {
        log.clear();
        thrower->shoot = false;
        thrower->ball->throwPos = -1;
        ballObject->setParent(thrower->handle.get(), false);
        ballObject->transform().setLocalPosition(glm::vec3(0));
        inHand = true;
        playToIdle("Throw");
        const std::vector<std::string> expected = {"hook@Throw", "mark@Throw", "Idle"};
        EXPECT_EQ(log, expected) << "throw " << i;
    }
}

}  // namespace

// The throw played end to end on the real main scene and stages, headless, through the input
// a player uses.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/anim/animator.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "platform/widgets/button.h"
#include "play/ball.h"
#include "play/floor.h"
#include "play/glimmet_obstacle.h"
#include "play/new_trajectory.h"
#include "play/rotator.h"
#include "shop/shop.h"
#include "shop/user_data.h"
#include "stage/game_manager.h"
#include "ui/ui_lose.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"

namespace {

// Builds the game for a chosen stage inside the test, through start(), because stage and autoplay
// differ between tests. A throw is then press, two steps, release; the ball leaves the hand some
// frames later, when the throw animation's hook fires.
class ThrowPlayTest : public ::testing::Test {
  protected:
    void start(int stage, bool autoplay = false) {
        Harness::Options o;
        o.playStage = stage;
        o.autoplay = autoplay;
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        gm = GameManager::Instance();
        ASSERT_TRUE(gm);
        // The autoplayer may throw as soon as it can, so there is no waiting for readiness here,
        // and thrower stays null in such tests.
        if (autoplay) return;
        ASSERT_TRUE(h->runUntil([&] { return readyToThrow(); }, 600)) << "never ready to throw";
        thrower = gm->trajectoryPlayer.get();
    }
    // The UI and the thrower are tested for null first because this is polled while the stage is
    // still being set up.
    bool readyToThrow() const {
        const UIManager* ui = UIManager::Instance.get();
        const NewTrajectory* t = gm->trajectoryPlayer.get();
        return ui && ui->isGame && t && t->bullet && t->canShoot;
    }
    // Nothing in the stage can stop or catch the ball; with keepFloor the ground stays.
    void clearTheWay(bool keepFloor = false) {
        // Reaches only colliders under the stage's environment, so an object a test adds to the
        // scene by itself can still be hit.
        for (auto* c : gm->environment->getComponentsInChildren<engine::Collider>(true))
            if (!keepFloor || !c->gameObject().getComponentInParent<Floor>()) c->setEnabled(false);
    }
    // Half the width aims straight ahead. At 40 percent of the height a release stays clear of the
    // 220-pixel strip at the top: on a 1000-pixel screen it is at 400, and the strip begins above
    // 780.
    glm::vec2 centre() const { return glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f); }

    std::unique_ptr<Harness> h;
    GameManager* gm = nullptr;
    NewTrajectory* thrower = nullptr;
};

TEST_F(ThrowPlayTest, AFullFlightVisitsEveryDotThenPushesOnce) {
    start(1);
    clearTheWay();
    // Fetched before the throw, so the test keeps following this ball whatever the thrower's field
    // holds afterwards.
    engine::GameObject* ball = thrower->bullet.get();
    Ball* ballComponent = ball->getComponent<Ball>();
    engine::RigidBody* body = ball->getComponent<engine::RigidBody>();
    h->press(centre());
    h->step(2);
    h->release();
    ASSERT_TRUE(h->runUntil([&] { return thrower->shoot; }, 60)) << "the hook never threw";
    EXPECT_TRUE(gm->IsBallFlying);
    EXPECT_EQ(ball->parent(), nullptr) << "the ball left the hand";

    int frames = 0;
    bool watchArmedAtDot3 = false;
    // The limit of 40 ends the loop if the flight never does; the count is checked below.
    while (thrower->shoot && frames < 40) {
        // Read before the step, because the step moves the ball to this dot and then advances the
        // index.
        const int dot = thrower->targetPoint;
        h->step();
        ++frames;
        // Leaves out the last step, where the index is already 21 and the ball is pushed rather
        // than placed on a dot.
        if (dot < thrower->trajectoryCount && thrower->shoot) {
            EXPECT_TRUE(
                engine::approxEqual(ball->transform().position(),
                                    thrower->trajectories[size_t(dot)]->transform().position()))
                << "dot " << dot;
            // Where the autoplayer expects the ball: the thrower's own dot at release height.
            EXPECT_LT(glm::distance(
                          ball->transform().position(),
                          thrower->DotPosition(centre(), dot, NewTrajectory::DotHeight::Release)),
                      5e-3f)
                << "dot " << dot;
            EXPECT_TRUE(gm->IsBallFlying);
        }
        // Steps for dots 0, 1 and 2 must leave the flag down, and the one for dot 3 must raise it.
        if (dot == 3) watchArmedAtDot3 = ballComponent->shoot;
        if (dot < 3) {
            EXPECT_FALSE(ballComponent->shoot) << "the rest watch arms at dot 3";
        }
    }
    EXPECT_EQ(frames, 22) << "21 dots, one per frame, then the push";
    EXPECT_TRUE(watchArmedAtDot3);
    EXPECT_FALSE(gm->IsBallFlying) << "cleared by the push";
    EXPECT_TRUE(body->useGravity());
    // The push shows in the velocity only after a further step. The bound of 5 is half of the
    // expected 10, leaving room for other effects on the speed.
    h->step();
    EXPECT_GT(glm::length(body->velocity()), 5.0f) << "500 for one 0.02 s step adds 10";
}

// A hit on the path ends the scripted flight at once: no more dots, no end-of-path push, the
// ball handed over to gravity where it hit.
TEST_F(ThrowPlayTest, AHitOnThePathEndsTheScriptedFlightAtOnce) {
    start(1);
    clearTheWay();
    // Dot 8 of 21 is well inside the path, so plenty of dots remain that the ball must not visit
    // after the hit.
    const glm::vec3 dot8 = thrower->DotPosition(centre(), 8, NewTrajectory::DotHeight::Release);
    engine::GameObject& wall = h->scene().createObject("Wall");
    // Created after clearTheWay() and outside the environment, so its collider stays on. It is
    // wide and high but only 0.2 deep along the flight.
    wall.transform().setPosition(dot8);
    wall.addComponent<engine::BoxCollider>().setSize({3, 3, 0.2f});
    engine::RigidBody* body = thrower->bullet->getComponent<engine::RigidBody>();
    h->press(centre());
    h->step(2);
    h->release();
    ASSERT_TRUE(h->runUntil([&] { return thrower->shoot; }, 60)) << "the hook never threw";
    ASSERT_TRUE(h->runUntil([&] { return !gm->IsBallFlying; }, 30)) << "never ended";
    // The index has gone back to the start; an unbroken flight would have counted on past 8.
    EXPECT_LT(thrower->targetPoint, 1) << "no further dot";
    EXPECT_FALSE(thrower->shoot);
    // Raised by the push at the end of the path, which this flight must not reach.
    EXPECT_FALSE(thrower->alreadyShoot) << "no end-of-path push";
    EXPECT_TRUE(body->useGravity());
    EXPECT_LT(glm::distance(body->transform().position(), dot8), 1.0f) << "stopped at the wall";
}

TEST_F(ThrowPlayTest, AnUncaughtBallAtRestLosesTheStageOnce) {
    start(1);
    clearTheWay(true);  // the pushed ball lands on the ground, rolls out and stops
    int stopped = 0;
    // Wraps the game's own callback to count its calls. The old one is copied into the lambda
    // before the assignment; held by reference it would be the wrapper itself and call itself
    // without end.
    gm->ballStopped = [&stopped, lose = gm->ballStopped] {
        ++stopped;
        if (lose) lose();
    };
    h->press(centre());
    h->step(2);
    h->release();
    ASSERT_TRUE(
        h->runUntil([] { return UIManager::Instance->CURRSTATE == Enums::UISTATE::LOSE; }, 30 * 30))
        << "the ball never came to rest";
    // Time for a second call to come, if the ball at rest were reported again.
    h->step(30);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ThrowPlayTest, AReleaseInTheTopStripDoesNothing) {
    start(1);
    // 100 pixels below the top edge, inside the strip of 220.
    const glm::vec2 top{float(engine::screenSize().x) / 2, float(engine::screenSize().y) - 100};
    const bool couldShoot = thrower->canShoot;
    h->press(top);
    h->step(2);
    h->release();
    // A wrongly accepted release would have started the throw animation by now.
    h->step(10);
    EXPECT_FALSE(thrower->throwAnimation);
    EXPECT_FALSE(thrower->shoot);
    EXPECT_EQ(thrower->canShoot, couldShoot);
    EXPECT_EQ(thrower->bullet->parent(), thrower->handle.get()) << "still in the hand";
}

TEST_F(ThrowPlayTest, TheAutoplayerWinsATwoSectionStage) {
    start(2, true);
    std::vector<int> sectionsSeen;
    const bool won = h->runUntil(
        [&] {
            // Notes a section only when it differs from the last one noted, so frames reading -1,
            // -1, 0, 0, 1 leave {-1, 0, 1}. The value is -1 before the first section is entered.
            if (sectionsSeen.empty() || sectionsSeen.back() != gm->currSection)
                sectionsSeen.push_back(gm->currSection);
            return UIManager::Instance->CURRSTATE == Enums::UISTATE::WIN;
        },
        30 * 120);
    ASSERT_TRUE(won);
    EXPECT_EQ(gm->sections.size(), 2u);
    EXPECT_EQ(sectionsSeen, (std::vector<int>{-1, 0, 1})) << "each section entered in turn";
    EXPECT_EQ(gm->currSection, 1) << "stays on the last section";
    EXPECT_EQ(gm->ballCatch, 0);
    // The stage played counts as the saved one, whatever the record said before.
    EXPECT_EQ(UIManager::Instance->userData.level, 3) << "the stage after the one won";
    // Loaded afresh, so this checks the stored record and not just the copy the UI holds.
    EXPECT_EQ(UserData::Load().level, 3) << "and saved";
}

TEST_F(ThrowPlayTest, TheSameScriptedThrowTwiceGivesTheSameFlight) {
    std::vector<glm::vec3> runs[2];
    for (auto& positions : runs) {
        start(1);
        clearTheWay();
        engine::GameObject* ball = thrower->bullet.get();
        // Off the centre by 40 pixels, so the path is bent and the sideways part of the flight is
        // compared too.
        h->press(centre() + glm::vec2(40, 0));
        h->step(2);
        h->release();
        // Recording starts at the release and not at the throw, so a hook firing one frame later
        // in one run would show as a difference.
        for (int i = 0; i < 60; ++i) {
            h->step();
            positions.push_back(ball->transform().position());
        }
        // Takes the first game down before start() builds the next. Otherwise the new harness
        // would be made while the old one still existed, since an assignment drops the old value
        // last.
        h.reset();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Exact equality on purpose: the same input has to give the same numbers, not just close ones.
    for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_EQ(runs[0][i], runs[1][i]) << "frame " << i;
}

}  // namespace

namespace {

TEST_F(ThrowPlayTest, ABallHittingAnObstacleCollapsesItAndARestoreStandsItUp) {
    start(1);
    GlimmetObstacle* obstacle = gm->environment->getComponentInChildren<GlimmetObstacle>();
    ASSERT_TRUE(obstacle) << "stage 1 has an obstacle";
    // The animator holds the obstacle in its standing pose, and its being switched off is how this
    // test sees the collapse.
    engine::Animator* pose = obstacle->gameObject().getComponent<engine::Animator>();
    ASSERT_TRUE(pose && pose->enabled());
    engine::GameObject* part =
        obstacle->gameObject().getComponentInChildren<engine::RigidBody>()
            ? &obstacle->gameObject().getComponentInChildren<engine::RigidBody>()->gameObject()
            : nullptr;
    ASSERT_TRUE(part);
    // Taken before the throw, as the reference for both the fall and the restore.
    const glm::vec3 standing = part->transform().position();

    // Aim straight at the obstacle: the aim x is five times the pointer's world x.
    const glm::vec3 at = obstacle->transform().position();
    // The path is worked out towards the target, so the obstacle takes the catcher's place.
    thrower->target = &obstacle->gameObject();
    const engine::Camera* cam = engine::Camera::main();
    // An obstacle at x = 2 needs the pointer at world x 0.4, as 0.4 * 5 = 2. Only the x of the
    // result is used; the height is chosen to stay below the top strip.
    const glm::vec3 screen = cam->worldToScreenPoint({at.x / 5.0f, 0, at.z});
    h->press({screen.x, float(engine::screenSize().y) * 0.4f});
    h->step(2);
    h->release();
    ASSERT_TRUE(h->runUntil([&] { return !pose->enabled(); }, 90)) << "never collapsed";
    // The pieces need time to fall after the pose is released.
    h->step(60);
    EXPECT_GT(glm::distance(part->transform().position(), standing), 0.05f) << "it fell";

    // Loading the same stage again runs as a task, so the test waits for it to end before looking
    // at the pose.
    const engine::TaskHandle restore = engine::startTask(*gm, gm->LoadStage(1));
    ASSERT_TRUE(h->runUntil([&] { return !engine::isTaskRunning(restore); }, 60));
    EXPECT_TRUE(pose->enabled()) << "standing again";
    // Back where it stood, give or take its idle sway.
    EXPECT_LT(glm::distance(part->transform().position(), standing), 0.1f);
}

TEST_F(ThrowPlayTest, OnlyBallsCollapseObstacles) {
    start(1);
    GlimmetObstacle* obstacle = gm->environment->getComponentInChildren<GlimmetObstacle>();
    ASSERT_TRUE(obstacle);
    engine::GameObject& crate = h->scene().createObject("Falling crate");
    engine::Collision contact;
    // An object without a Ball component, handed straight to the contact handler so that no real
    // collision has to be arranged.
    contact.gameObject = &crate;
    obstacle->_ContactEnter(contact);
    for (const auto& a : obstacle->animators) EXPECT_TRUE(a->enabled());
}

}  // namespace

namespace {

TEST_F(ThrowPlayTest, TheShopViewTurnsThePlayerOnTheTurntableAndTheMainMenuComesBack) {
    Harness::Options o;
    o.playStage = 1;
    // Keeps the game at the main menu, where the shop button is. start() waits for a playable
    // throw, so this test builds its own harness.
    o.tapToPlay = false;
    h = std::make_unique<Harness>(o);
    ASSERT_TRUE(h->boot());
    ASSERT_TRUE(h->reachMainMenu());
    gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance.get();
    Rotator* turntable = gm->rotatorGlimmet.get();
    ASSERT_TRUE(turntable);
    h->step(30);  // the loading screen fades out
    // Remembered before the shop changes the camera, to check the way back.
    const float playSize = engine::Camera::main()->orthographicSize;
    ASSERT_TRUE(h->tapButton(ui->uiMainMenu->shop.get()));
    h->step(20);
    ASSERT_EQ(ui->CURRSTATE, Enums::UISTATE::SHOP);
    const engine::Camera* cam = engine::Camera::main();
    ASSERT_EQ(ui->cam.get(), cam);
    EXPECT_NEAR(cam->orthographicSize, 3.0f, 1e-3f);
    EXPECT_NEAR(cam->transform().position().z, 8.2f, 1e-3f);

    // Drag across the player: the turntable turns.
    const glm::vec3 p = turntable->transform().position() + glm::vec3(0, 0.9f, 0);
    const glm::vec3 s = cam->worldToScreenPoint(p);
    h->press({s.x, s.y});
    // Press and move need separate frames, so that the drag has a starting point to be measured
    // from.
    h->step();
    h->moveTo({s.x + 40, s.y});
    h->step();
    h->release();
    h->step();
    // Compares the size of the turn and not its direction.
    EXPECT_GT(std::abs(turntable->transform().eulerAngles().y), 1.0f);

    ASSERT_TRUE(h->tapButton(ui->uiShop->back.get()));
    // Gives the camera time to return from the shop view before its size is compared.
    h->step(40);
    EXPECT_EQ(ui->CURRSTATE, Enums::UISTATE::MAINMENU);
    EXPECT_FALSE(ui->isGame);
    EXPECT_NEAR(cam->orthographicSize, playSize, 1e-3f) << "back in the play view";

    // Back in play the turntable is off: a drag across the player turns nothing (else the
    // thrower would stand turned and the dots start behind it).
    ASSERT_TRUE(h->tapStage());
    ASSERT_TRUE(h->runUntil([&] { return ui->isGame; }, 120));
    const float facing = turntable->transform().eulerAngles().y;
    // The same world point is projected again, because the camera has left the shop view and the
    // old screen position no longer lies on the player.
    const glm::vec3 again = cam->worldToScreenPoint(p);
    h->press({again.x, again.y});
    h->step();
    h->moveTo({again.x + 40, again.y});
    h->step();
    h->release();
    h->step();
    EXPECT_NEAR(turntable->transform().eulerAngles().y, facing, 1e-3f) << "turned in play";
}

// Every attempt starts with none of the stage's gems: those of a lost attempt are gone.
TEST_F(ThrowPlayTest, ALostAttemptLeavesNoGemsToTheNext) {
    start(1);
    UIManager* ui = UIManager::Instance.get();
    ui->tempGems = 1;   // a gem picked up on the way
    gm->BallStopped();  // the thrown ball came to rest uncaught
    // Checked without a step in between, so the loss has to happen inside the call.
    ASSERT_EQ(ui->CURRSTATE, Enums::UISTATE::LOSE);
    h->step(30);
    // TRY AGAIN leads back to the main menu, and the gems are read only once the new attempt has
    // got there.
    ASSERT_TRUE(h->tapButton(ui->uiLose->restart.get()));
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == Enums::UISTATE::MAINMENU; }, 120))
        << "no new attempt";
    EXPECT_EQ(ui->tempGems, 0);
}

}  // namespace

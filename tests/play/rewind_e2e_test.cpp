// The rewind of a lost throw, on the real main scene and stage 1, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "autoplay/autoplayer.h"
#include "harness.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/null_backend.h"
#include "platform/render/painter2d.h"
#include "platform/sdk/ads/ad_painter.h"
#include "platform/sdk/ads/ads_module.h"
#include "platform/widgets/button.h"
#include "platform/widgets/rect_transform.h"
#include "play/ball.h"
#include "play/catcher.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "stage/rewind_effect.h"
#include "ui/ui_lose.h"
#include "ui/ui_manager.h"

namespace {

// Boots the game on stage 1 and waits until a throw is possible, so a test starts with the ball in
// the hand. Most tests then fake a finished flight with fakeLostFlight() and call Rewind()
// directly; one loses a real throw and goes through the lose screen and its advert.
class RewindTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Harness::Options o;
        o.playStage = 1;
        o.ads.fill = 1;  // a rewarded advert is always there to pay for the rewind
        // A short wait and a short advert let it run out well within the 120 steps the advert test
        // allows.
        o.ads.latency = 0.1f;
        o.ads.length = 0.5f;
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        gm = GameManager::Instance();
        ui = UIManager::Instance.get();
        ASSERT_TRUE(h->runUntil(
            [&] {
                const NewTrajectory* t = gm->trajectoryPlayer.get();
                return ui->isGame && t && t->bullet && t->canShoot;
            },
            600))
            << "never ready to throw";
        thrower = gm->trajectoryPlayer.get();
        ball = thrower->ball.get();
        fx = engine::Camera::main()->gameObject().getComponent<rewindEffect>();
        ASSERT_TRUE(fx) << "the main camera carries the rewind effect";
    }

    // The ball out of the hand with a made-up flight high above the stage (sample i at
    // height 6 + i / 10, turned i degrees), as after a lost throw.
    void fakeLostFlight(int samples, int throwPos) {
        // The ball has to leave the hand first, or inHand() could be true later without the rewind
        // having put it back.
        ball->gameObject().setParent(nullptr, true);
        ball->rPostion.clear();
        ball->rRotation.clear();
        // The two lists grow together: index i in both belongs to the same moment of the flight.
        for (int i = 0; i < samples; ++i) {
            ball->rPostion.push_back(sample(i));
            ball->rRotation.push_back({0, float(i), 0});
        }
        // Index of the sample at which the reversed throw starts; -1 stands for no mark.
        ball->throwPos = throwPos;
        // Set to something other than zero, (0, 6, 4), so that the reset to zero after the rewind
        // can be seen.
        ball->tPos = sample(0);
        // Both flags go down as after a loss, so a test can tell whether the rewind raised them
        // again.
        ui->isGame = false;
        thrower->canShoot = false;
    }
    // Sample 7, for example, is (2.1, 6.7, 4). Neighbours lie about 0.32 apart, far more than the
    // 1e-4 used for matching, so a position fits one sample at most.
    static glm::vec3 sample(int i) { return {0.3f * float(i), 6 + 0.1f * float(i), 4}; }
    // Which sample of the flight the ball stands on, or -1.
    int sampleShown(const std::vector<glm::vec3>& flight) const {
        const glm::vec3 p = ball->transform().position();
        // The first match wins, which suits the made-up flights because no position repeats in
        // them. A ball that lay still would yield its lowest index.
        for (size_t i = 0; i < flight.size(); ++i)
            if (glm::distance(p, flight[i]) < 1e-4f) return int(i);
        return -1;
    }
    std::string bodyState() const { return std::string(thrower->animator->currentStateName(0)); }
    bool effectDrawn() const {
        // Looks at the last frame drawn, so a change to the effect shows here only after another
        // step.
        for (const auto& b : engine::NullRenderBackend::current()->lastFrame().blits)
            if (b.shader == "Custom/RewindEffect") return true;
        return false;
    }
    bool inHand() const {
        return ball->gameObject().parent() == thrower->handle.get() &&
               glm::length(ball->transform().localPosition()) < 1e-4f;
    }

    // Owns the running game; the raw pointers below lead into it and are good only while it lives.
    std::unique_ptr<Harness> h;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    NewTrajectory* thrower = nullptr;
    Ball* ball = nullptr;
    rewindEffect* fx = nullptr;
};

TEST_F(RewindTest, TheReplayShowsEveryOtherSampleNewestFirstAndReversesTheThrowAtTheMark) {
    EXPECT_FALSE(fx->enabled()) << "off from the start";
    fakeLostFlight(10, 5);
    // A copy, because the recording is emptied when the rewind finishes.
    const std::vector<glm::vec3> flight = ball->rPostion;
    gm->Rewind();
    EXPECT_TRUE(gm->isRewind);
    EXPECT_TRUE(ball->rewind);
    EXPECT_FALSE(ball->rb->useGravity());

    // The replay counts down from size - 2 and shows the odd indices: with 10 samples it starts at
    // 8, skips it, and shows 7, 5, 3, 1. Sample 9 is odd too but lies above the starting index.
    const int expected[] = {7, 5, 3, 1};
    for (int s : expected) {
        h->step();
        EXPECT_EQ(sampleShown(flight), s);
        // Sample i was turned i degrees, so this proves that the rotation is replayed in step with
        // the position.
        EXPECT_NEAR(ball->transform().localEulerAngles().y, float(s), 1e-3f) << "sample " << s;
        EXPECT_EQ(bodyState() == "Throw_Rev", s <= 5) << "the reversed throw starts at sample 5";
        EXPECT_TRUE(fx->enabled());
        EXPECT_TRUE(effectDrawn());
    }
    // Two flags end at different times: the ball's own with the last sample, the manager's when
    // the reversed throw has finished as well.
    EXPECT_FALSE(ball->rewind) << "the replay is over";
    EXPECT_TRUE(gm->isRewind) << "waiting for the reversed throw to end";

    // The reversed throw's release takes the ball into the hand; play resumes at "Idle".
    ASSERT_TRUE(h->runUntil([&] { return !gm->isRewind; }, 60));
    EXPECT_EQ(bodyState(), "Idle");
    EXPECT_TRUE(inHand());
    // The absolute value is taken because q and -q are the same rotation. A dot product above
    // 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(
        std::abs(glm::dot(ball->transform().localRotation(), engine::quatFromEuler(ball->rPos))),
        0.9999f)
        << "turned as it was in the hand at the throw";
    EXPECT_EQ(ball->tPos, glm::vec3(0));
    EXPECT_TRUE(ball->rPostion.empty());
    EXPECT_TRUE(ball->rRotation.empty());
    EXPECT_EQ(ball->throwPos, -1);
    EXPECT_FALSE(fx->enabled());
    EXPECT_TRUE(ui->isGame);
    EXPECT_TRUE(thrower->canShoot);
    EXPECT_FALSE(ball->rb->isKinematic());
    ASSERT_EQ(gm->balls.size(), 1u);
    EXPECT_EQ(gm->balls.back().get(), &ball->gameObject()) << "the same ball, the list unchanged";
    // effectDrawn() reads the last frame, so one more has to be drawn with the effect off.
    h->step();
    EXPECT_FALSE(effectDrawn());
}

TEST_F(RewindTest, ShortRecordingsAndRecordingsWithoutAMark) {
    struct Case {
        int samples;
        std::vector<int> shown;  // one per frame
    };
    // Counting down from size - 2: one sample starts at -1 and two at 0, so neither has an odd
    // index to show; three start at 1 and nine at 7.
    const Case cases[] = {{1, {}}, {2, {}}, {3, {1}}, {9, {7, 5, 3, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        fakeLostFlight(c.samples, -1);
        const std::vector<glm::vec3> flight = ball->rPostion;
        gm->Rewind();
        // With nothing to show this loop does not run, so the checks after it require Rewind()
        // itself to have finished before it returned.
        for (int s : c.shown) {
            EXPECT_TRUE(gm->isRewind);
            h->step();
            EXPECT_EQ(sampleShown(flight), s);
            EXPECT_NE(bodyState(), "Throw_Rev") << "no mark, no reversed throw";
        }
        // Without a mark it finishes on the frame of the last sample shown.
        EXPECT_FALSE(gm->isRewind);
        EXPECT_FALSE(fx->enabled());
        EXPECT_TRUE(ui->isGame);
        EXPECT_TRUE(thrower->canShoot);
        EXPECT_TRUE(ball->rPostion.empty());
        EXPECT_FALSE(ball->rewind);
        h->step();
    }
}

TEST_F(RewindTest, ACatchDuringTheReplayStopsItAndGivesPlayBack) {
    // The made-up flight ends in the catcher's arms: the replay's first sample is there.
    Catcher* catcher = gm->environment->getComponentInChildren<Catcher>();
    ASSERT_TRUE(catcher);
    fakeLostFlight(40, 5);
    // With 40 samples the count starts at 38, so 37 is the first one shown and the ball is put
    // into the catcher on the first replay frame.
    ball->rPostion[37] = catcher->gameObject().find("Rig/Body/Belly")->transform().position();
    gm->Rewind();
    // Copied before the catch, so the later check looks at this very task whatever becomes of the
    // manager's field.
    const engine::TaskHandle task = gm->rewindTask;
    ASSERT_TRUE(engine::isTaskRunning(task));
    ASSERT_TRUE(h->runUntil([&] { return bool(catcher->holdBall); }, 5)) << "never caught";
    EXPECT_FALSE(gm->isRewind);
    EXPECT_TRUE(ui->isGame);
    EXPECT_FALSE(thrower->throwAnimation);
    EXPECT_FALSE(fx->enabled());
    EXPECT_FALSE(engine::isTaskRunning(task));
    // A replay still running would move on to samples 35, 33 and so on, and pull the ball out of
    // the catcher's hold.
    h->step(5);
    EXPECT_EQ(ball->gameObject().parent(), catcher->handle.get()) << "no further sample is shown";
    EXPECT_LT(glm::length(ball->transform().localPosition()), 1e-4f);
}

TEST_F(RewindTest, TheBallDestroyedDuringTheReplayEndsItWithoutGivingPlayBack) {
    fakeLostFlight(40, 5);
    gm->Rewind();
    // Shows samples 37, 35 and 33, so the ball goes while most of the replay is still to come.
    h->step(3);
    // The fixture's ball pointer must not be used after this; the checks below go through the
    // manager, the UI, the thrower and the effect.
    h->scene().destroy(ball->gameObject());
    h->step(2);
    EXPECT_FALSE(engine::isTaskRunning(gm->rewindTask));
    EXPECT_FALSE(ui->isGame) << "no ball, no play";
    EXPECT_FALSE(thrower->canShoot);
    EXPECT_FALSE(gm->isRewind) << "aiming is not refused for good";
    EXPECT_FALSE(fx->enabled()) << "the screen clears";
}

TEST_F(RewindTest, NothingToReplayStartsNothing) {
    thrower->ball->gameObject().setParent(nullptr, true);
    // Keeps the entry so that it can go back into the list once its object is destroyed.
    const engine::Ref<engine::GameObject> lost = gm->balls.back();
    // No ball at all, then a list whose last entry is gone.
    gm->balls.clear();
    gm->Rewind();
    EXPECT_FALSE(gm->isRewind);
    EXPECT_FALSE(gm->rewindTask);
    h->scene().destroy(*lost);
    // Lets the destruction take effect before the entry is put back.
    h->step();
    gm->balls.push_back(lost);
    gm->Rewind();
    EXPECT_FALSE(gm->isRewind);
    EXPECT_FALSE(gm->rewindTask);
    // An effect switched on by mistake would have a frame to show up.
    h->step();
    EXPECT_FALSE(fx->enabled());
}

// A throw that reaches no catcher loses; the lose screen's rewind, paid for by a rewarded
// advert watched to its end, plays it back; the rewound ball is thrown again by the
// autoplayer and the stage is won.
TEST_F(RewindTest, ALostThrowRewoundIsThrownAgainAndWins) {
    // This one is asked only for a pointer; the harness makes the throw. It is removed before the
    // second autoplayer, the one given an input, takes over.
    AutoPlayer& aim = h->scene().createObject("Aim").addComponent<AutoPlayer>();
    const std::optional<glm::vec2> miss = aim.chooseMissPointer();
    ASSERT_TRUE(miss) << "some throw misses every catcher";
    h->press(*miss);
    h->step(2);
    h->release();
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == Enums::UISTATE::LOSE; }, 30 * 40))
        << "the ball never came to rest";
    // Flight and mark are saved now, since the rewind clears both.
    const std::vector<glm::vec3> flight = ball->rPostion;
    const int mark = ball->throwPos;
    ASSERT_GT(flight.size(), 30u);
    ASSERT_GT(mark, 0) << "the throw animation marked the release";
    // Only odd samples are replayed, so an odd mark is itself one of the frames shown and the
    // reversed throw starts exactly there.
    ASSERT_EQ(mark % 2, 1);

    h->step(30);  // the lose screen comes in
    ASSERT_TRUE(h->tapButton(ui->uiLose->rewind.get())) << "the rewind is offered";
    const auto network = engine::ads::AdsModule::find()->network();
    // Waits for the advert's remaining time to run out before closing it, as the reward is for
    // watching to the end.
    ASSERT_TRUE(h->runUntil(
        [&] {
            const auto showing = network->fullScreen();
            return showing && showing->remaining(network->now()) <= 0;
        },
        120))
        << "the rewarded advert ran to its end";
    // The close button is found from the same layout function for the current screen size and
    // pressed in its middle.
    const engine::ads::AdRect close = engine::ads::layoutFullScreen(engine::screenSize()).close;
    h->press((close.min + close.max) * 0.5f);
    h->step();
    h->release();
    ASSERT_TRUE(h->runUntil([&] { return gm->isRewind; }, 30)) << "the reward starts the rewind";
    EXPECT_FALSE(ui->canDoRewind) << "one rewind per attempt";
    // Backwards through the odd samples, one per frame, the reversed throw at the mark.
    std::vector<int> expected;
    // The same rule as for the made-up flights: 41 samples would start at 39, 40 samples at 37,
    // and both end at 1.
    for (int i = int(flight.size()) - 2; i >= 0; --i)
        if (i % 2 == 1) expected.push_back(i);
    for (size_t k = 0; k < expected.size(); ++k) {
        const int i = expected[k];
        // The frame that raised isRewind has already shown the first sample, so this loop checks
        // before it steps. The tests that call Rewind() themselves step first.
        EXPECT_LT(glm::distance(ball->transform().position(), flight[size_t(i)]), 1e-4f)
            << "sample " << i;
        EXPECT_EQ(bodyState() == "Throw_Rev", i <= mark) << "sample " << i;
        // Goes down together with the last sample, while the manager's flag waits for the reversed
        // throw.
        EXPECT_EQ(ball->rewind, k + 1 < expected.size()) << "sample " << i;
        h->step();
    }

    ASSERT_TRUE(h->runUntil([&] { return !gm->isRewind; }, 60));
    EXPECT_TRUE(inHand());
    h->step(30);
    EXPECT_TRUE(inHand()) << "it stays in the hand";
    EXPECT_EQ(ui->CURRSTATE, Enums::UISTATE::GAMEPLAY) << "the loss did not restart the stage";
    h->scene().destroy(aim.gameObject());

    engine::GameObject& autoplay = h->scene().createObject("Autoplay");
    // Plays through the same scripted input the harness drives, so the second throw takes a
    // player's route.
    autoplay.addComponent<AutoPlayer>().input = h->runtime().scriptedInput();
    ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == Enums::UISTATE::WIN; }, 30 * 60));
    EXPECT_EQ(gm->currStage, 1);
}

}  // namespace

// The lose panel closes up around the buttons it offers: with no rewind left TRY AGAIN moves
// up under the face and the panel is shorter, with no hole where REWIND stood.
TEST_F(RewindTest, TheLosePanelClosesUpWhenNoRewindIsOffered) {
    using engine::RectTransform;
    const UILose& lose = *ui->uiLose;
    const auto rect = [](const engine::GameObject* go) {
        return go->getComponent<RectTransform>()->screenRect();
    };
    const engine::GameObject* restart = &lose.restart->gameObject();
    const engine::GameObject* rewind = &lose.rewind->gameObject();
    const engine::GameObject* panel = restart->parent();
    const engine::GameObject* face = panel->find("Face");
    ASSERT_TRUE(face);

    ui->LoseGame();
    h->step(30);  // the panel has grown in
    ASSERT_TRUE(rewind->activeSelf()) << "a rewind is offered";
    // Screen y grows upwards, so the space between two items is the upper one's min.y less the
    // lower one's max.y. From top to bottom the panel holds face, rewind and restart.
    const float gap = rect(face).min.y - rect(rewind).max.y;
    EXPECT_GT(gap, 0);
    EXPECT_NEAR(rect(rewind).min.y - rect(restart).max.y, gap, 0.01f);
    const float fullHeight = rect(panel).height();
    // Space below the lowest button, which has to stay the same when the panel shrinks.
    const float margin = rect(restart).min.y - rect(panel).min.y;

    ui->canDoRewind = false;
    // The panel is already open, so its layout has to be asked for again after the flag changes;
    // the step then lets the new rectangles settle before they are read.
    ui->uiLose->SetQuotes();
    h->step(1);
    ASSERT_FALSE(rewind->activeSelf());
    EXPECT_NEAR(rect(face).min.y - rect(restart).max.y, gap, 0.01f) << "no hole above TRY AGAIN";
    EXPECT_NEAR(rect(restart).min.y - rect(panel).min.y, margin, 0.01f);
    // The hidden button takes its own height and one gap with it: at 100 high with gaps of 20 the
    // panel would lose 120. Its height is read while it is inactive, so hiding it must not change
    // its size.
    EXPECT_NEAR(rect(panel).height(), fullHeight - rect(rewind).height() - gap, 0.01f);
}

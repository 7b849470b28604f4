// The advert wrapper on the real main scene, headless, with the house network behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/audio/audio.h"
#include "platform/render/null_backend.h"
#include "platform/sdk/ads/ads_module.h"
#include "play/new_trajectory.h"
#include "services/ads_manager.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

using engine::ads::AdEvent;
using engine::ads::AdEventType;
using engine::ads::AdFormat;

namespace {

// Counts the runs of a caller's two actions and whether each ran on the main thread with the
// audio still paused (it resumes after the action, in the same frame).
struct Outcome {
    // Counted instead of flagged, so a second run of the same action shows up as 2.
    int earned = 0, cancelled = 0;
    // Sticky: one run on another thread leaves it set, whatever later runs do.
    bool offMainThread = false;
    bool audioRunning = false;
    // Taken when the Outcome is constructed, so a test has to declare it on the thread that steps
    // the frames.
    std::thread::id main = std::this_thread::get_id();

    // The closure holds a pointer to this Outcome, so the object has to stay alive and in place
    // for as long as the action may still run.
    std::function<void()> onEarned() {
        return [this] { note(earned); };
    }
    std::function<void()> onCancelled() {
        return [this] { note(cancelled); };
    }
    // Takes the counter by reference so that both actions share the thread and audio checks.
    void note(int& counter) {
        ++counter;
        offMainThread |= std::this_thread::get_id() != main;
        audioRunning |= !engine::Audio::paused();
    }
};

// A start() boots a fresh game and fetches the wrapper and its network from it. After that a test
// alternates calls on ads with stepped frames, because the outcome is handed out by a frame and
// not by the call that reports it.
class AdsManagerTest : public ::testing::Test {
  protected:
    // Returns nothing because the ASSERT macros need a void function, so the results land in
    // members.
    void start(float fill = 1, float latency = 0.5f, float showFail = 0, float length = 2,
               int playStage = -1) {
        // Ends the previous game first; the assignment below alone would construct the new Harness
        // while the old one still lived.
        h.reset();
        latency_ = latency;
        Harness::Options o;
        // The default playStage of -1 leaves the start-up off; a positive stage such as 1 turns it
        // on.
        o.startUp = playStage > 0;
        o.playStage = playStage;
        o.ads = {fill, latency, showFail, length};
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        GameManager* gm = GameManager::Instance();
        ASSERT_TRUE(gm);
        ads = gm->adsManager.get();
        ASSERT_TRUE(ads) << "the stage controller holds the advert wrapper";
        network = engine::ads::AdsModule::find()->network();
    }
    // Asking before the load has answered would start it again: wait, then ask.
    void waitLoaded() {
        // The margin of 0.1 s puts the check past the answer: with the default latency of 0.5 s it
        // comes after 0.6 s of frames.
        playFor(latency_ + 0.1f);
        ASSERT_TRUE(ads->IsRewardedVideoReady());
    }
    bool onScreen(AdFormat format) const {
        const auto showing = network->fullScreen();
        return showing && showing->format == format;
    }
    // Taps the middle of the close rectangle whether or not the advert offers the button at that
    // moment.
    void tapClose() {
        const engine::ads::AdRect r =
            engine::ads::layoutFullScreen(glm::vec2(engine::screenSize())).close;
        h->tap((r.min + r.max) / 2.0f);
    }
    // Converts seconds to frames at 30 a second. The extra frame makes up for the truncation: 0.5
    // s runs int(15) + 1 = 16 frames.
    void playFor(float seconds) { h->step(int(seconds * 30) + 1); }

    std::unique_ptr<Harness> h;
    // Borrowed from the stage controller of the running game, so each start() fetches it again.
    AdsManager* ads = nullptr;
    std::shared_ptr<engine::ads::AdNetwork> network;
    float latency_ = 0;
};

TEST_F(AdsManagerTest, TheSceneSettingsAndTheOverrideReachTheNetwork) {
    // Four different values, so two settings swapped on the way would show up.
    start(0.25f, 0.75f, 0.5f, 4);
    h->step(1);
    const engine::ads::NetworkSettings s = network->settings();
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_FLOAT_EQ(s.loadLatency, 0.75f);
    EXPECT_FLOAT_EQ(s.showFailureRate, 0.5f);
    EXPECT_FLOAT_EQ(s.adLength, 4);
    EXPECT_TRUE(network->initialized());
    EXPECT_TRUE(network->applicationMuted());
    EXPECT_FALSE(network->banner()) << "requested hidden";
}

TEST_F(AdsManagerTest, ARewardedAdvertHandsOutExactlyOneActionOnTheMainThread) {
    struct Case {
        const char* name;
        float closeAfter;  // seconds on screen; the advert lasts 2
        int earned, cancelled;
    };
    // The advert's 2 s length divides the cases: closing after 2.5 s earns, closing after 0.5 s
    // cancels.
    const Case cases[] = {
        {"watched to the end", 2.5f, 1, 0},
        {"closed early", 0.5f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        waitLoaded();
        Outcome out;
        ads->ShowRewardedVideo(out.onEarned(), out.onCancelled());
        // The pause is expected from the call itself, before a frame has run.
        EXPECT_TRUE(engine::Audio::paused());
        h->step(1);
        EXPECT_TRUE(onScreen(AdFormat::Rewarded));
        playFor(c.closeAfter);
        tapClose();
        EXPECT_FALSE(network->fullScreen());
        // Waits for either action, so a wrong one ends the wait too and is told apart by the
        // counts below.
        ASSERT_TRUE(h->runUntil([&] { return out.earned + out.cancelled > 0; }, 5));
        EXPECT_FALSE(engine::Audio::paused());
        // Three more seconds leave room for a second action to turn up and for the 0.5 s load of
        // the next advert to answer.
        playFor(3);
        EXPECT_EQ(out.earned, c.earned);
        EXPECT_EQ(out.cancelled, c.cancelled);
        EXPECT_FALSE(out.offMainThread);
        EXPECT_FALSE(out.audioRunning) << "the audio resumes after the action";
        // A new advert was requested at the close.
        EXPECT_TRUE(ads->IsRewardedVideoReady());
    }
}

TEST_F(AdsManagerTest, TwoRewardedAdvertsInARowRunOnlyTheirOwnCallersActions) {
    start();
    waitLoaded();
    Outcome first, second;
    ads->ShowRewardedVideo(first.onEarned(), first.onCancelled());
    // 2.5 s is past the 2 s length, so the first advert earns; the second is closed after 0.3 s
    // and cancels.
    playFor(2.5f);
    tapClose();
    // Lets frames hand out the first outcome before a second pair of actions is passed in.
    h->step(2);
    waitLoaded();
    ads->ShowRewardedVideo(second.onEarned(), second.onCancelled());
    playFor(0.3f);
    tapClose();
    playFor(3);
    EXPECT_EQ(first.earned, 1);
    EXPECT_EQ(first.cancelled, 0);
    EXPECT_EQ(second.earned, 0);
    EXPECT_EQ(second.cancelled, 1);
}

TEST_F(AdsManagerTest, WithoutALoadedAdvertNothingIsShownAndNoActionEverRuns) {
    struct Case {
        const char* name;
        float fill, showFail;
    };
    // With a fill of 0 no load succeeds; with fill and showFail both 1 the advert loads and fails
    // only when it is shown.
    const Case cases[] = {{"no fill", 0, 0}, {"the show fails", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.fill, 0.2f, c.showFail);
        playFor(0.5f);
        Outcome out;
        ads->ShowRewardedVideo(out.onEarned(), out.onCancelled());
        playFor(3);
        EXPECT_FALSE(network->fullScreen());
        // Cancelled must not run either: it belongs to an advert that was on screen and closed
        // early.
        EXPECT_EQ(out.earned + out.cancelled, 0);
        EXPECT_FALSE(engine::Audio::paused()) << "nothing on screen leaves the audio playing";
    }
}

TEST_F(AdsManagerTest, AnUnreadyCheckStartsANewLoadEachTimeItIsAsked) {
    start(1, 1.0f);
    playFor(0.5f);
    EXPECT_FALSE(ads->IsRewardedVideoReady());  // the first load would answer at 1 s
    // Brings the clock to about 1.2 s, past the 1 s of the first load. Being unready there shows
    // that the check at 0.5 s replaced that load.
    playFor(0.7f);
    EXPECT_FALSE(ads->IsRewardedVideoReady()) << "the load asked at 0.5 s answers at 1.5 s";
    // The check above asked once more at about 1.2 s, so this wait has to cover a whole latency
    // again: 1.1 s against 1 s.
    playFor(1.1f);
    EXPECT_TRUE(ads->IsRewardedVideoReady());
}

TEST_F(AdsManagerTest, EveryThirdInterstitialChanceIsShown) {
    start(1, 0.2f, 0, 1);
    std::vector<int> shownAt;
    // Nine chances make three rounds of three, which shows that the rhythm carries on after an
    // advert was shown.
    for (int end = 1; end <= 9; ++end) {
        playFor(0.5f);  // loaded again
        ads->ShowInterstitial();
        h->step(1);
        if (!onScreen(AdFormat::Interstitial)) {
            EXPECT_FALSE(engine::Audio::paused());
            continue;
        }
        shownAt.push_back(end);
        EXPECT_TRUE(engine::Audio::paused());
        // Longer than the 1 s advert, because an interstitial has no close button while its
        // countdown runs.
        playFor(1.2f);
        tapClose();
        h->step(2);
        EXPECT_FALSE(network->fullScreen());
        EXPECT_FALSE(engine::Audio::paused());
    }
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6, 9}));
    // Shown and skipped chances both count, and a show does not reset the counter.
    EXPECT_EQ(ads->intCount, 9);
}

TEST_F(AdsManagerTest, InterstitialChancesWithNoneLoadedDoNotCount) {
    start(0, 0.2f);
    // Four chances, one more than the three that would bring up an interstitial if they counted.
    for (int i = 0; i < 4; ++i) {
        playFor(0.5f);
        ads->ShowInterstitial();
    }
    EXPECT_EQ(ads->intCount, 0);
    EXPECT_FALSE(network->fullScreen());
}

// The SDK's reports, in any order, from a thread of their own, around the frame that hands
// the outcome out.
TEST_F(AdsManagerTest, ReportsInAnyOrderFromTheWorkerHandOutAtMostOneAction) {
    // Earned and Closed collect in a batch; Frame sends the batch from a thread of its own and
    // then steps the game once.
    enum Step { Earned, Closed, Frame };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int earned, cancelled;
    };
    // In the second case both reports arrive before the frame, and the reward wins although the
    // close came first. In the third the first frame runs cancelled and uses up the pair of
    // actions, so the later Earned has nothing left to run: 0 earned, 1 cancelled.
    const Case cases[] = {
        {"earned, closed", {Earned, Closed, Frame}, 1, 0},
        {"closed, earned before the frame", {Closed, Earned, Frame}, 1, 0},
        {"closed, frame, earned late", {Closed, Frame, Earned, Frame}, 0, 1},
        {"closed twice", {Closed, Closed, Frame, Closed, Frame}, 0, 1},
        {"earned twice, closed twice",
         {Earned, Earned, Closed, Frame, Earned, Closed, Frame},
         1,
         0},
    };
    // A length of 1000 s keeps the real advert from earning by itself, so the reports sent by hand
    // decide the outcome.
    start(1, 0.2f, 0, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waitLoaded();
        Outcome out;
        ads->ShowRewardedVideo(out.onEarned(), out.onCancelled());
        std::vector<Step> batch;
        auto sendBatch = [&] {
            std::thread sdk([&] {
                // Both handlers get this same event; the method called, not the event's type,
                // tells a reward from a close.
                const AdEvent e{AdEventType::Closed, nullptr, {}, {}};
                for (Step s : batch) {
                    if (s == Earned) ads->HandleUserEarnedReward(e);
                    if (s == Closed) ads->HandleRewardedOnAdClosed(e);
                }
            });
            // Joining first means the whole batch has been reported when the frame begins, and
            // that clearing it cannot race with the thread reading it.
            sdk.join();
            batch.clear();
        };
        for (Step s : c.steps) {
            if (s != Frame) {
                batch.push_back(s);
                continue;
            }
            sendBatch();
            h->step(1);
        }
        h->step(2);
        EXPECT_EQ(out.earned, c.earned);
        EXPECT_EQ(out.cancelled, c.cancelled);
        EXPECT_FALSE(out.offMainThread);
        // The advert shown for real stays on screen until closed; close it and drop what the
        // close reports (no actions are left to run).
        tapClose();
        h->step(2);
        EXPECT_EQ(out.earned + out.cancelled, c.earned + c.cancelled);
    }
    // A reward reported late for an earlier advert is not the next advert's.
    waitLoaded();
    // The last case sent an Earned after its outcome was handed out. If that were remembered, this
    // advert, closed at once, would count as earned.
    Outcome next;
    ads->ShowRewardedVideo(next.onEarned(), next.onCancelled());
    tapClose();
    h->step(3);
    EXPECT_EQ(next.cancelled, 1);
    EXPECT_EQ(next.earned, 0);
}

TEST_F(AdsManagerTest, RacingReportsNeverHandOutTwoActions) {
    start(1, 0.05f, 0, 1000);
    for (int round = 0; round < 20; ++round) {
        waitLoaded();
        Outcome out;
        ads->ShowRewardedVideo(out.onEarned(), out.onCancelled());
        const AdEvent e{AdEventType::Closed, nullptr, {}, {}};
        // The three threads use this round's locals by reference, so they have to be joined before
        // the round ends.
        std::thread earn([&] { ads->HandleUserEarnedReward(e); });
        std::thread close([&] { ads->HandleRewardedOnAdClosed(e); });
        std::thread closeAgain([&] { ads->HandleRewardedOnAdClosed(e); });
        // Stepped while the threads may still be reporting, so a frame can fall before, between or
        // after the reports.
        for (int i = 0; i < 3; ++i) h->step(1);
        earn.join();
        close.join();
        closeAgain.join();
        // With the threads joined, these frames hand out a report that came after the last raced
        // frame.
        h->step(2);
        // Which action wins depends on the timing; the sum must be 1 because at least one close
        // was reported.
        EXPECT_EQ(out.earned + out.cancelled, 1) << "round " << round;
        tapClose();
        h->step(2);
    }
}

// End to end: play is blocked while the advert is on screen, and goes on after it.
TEST_F(AdsManagerTest, ARewardedAdvertBlocksPlayAndFinishes) {
    start(1, 0.5f, 0, 2, 1);
    NewTrajectory* thrower = GameManager::Instance()->trajectoryPlayer.get();
    // The throw needs a running stage, a ball in hand and permission to shoot; without them the
    // blocked throw below would prove nothing.
    ASSERT_TRUE(h->runUntil(
        [&] {
            const UIManager* ui = UIManager::Instance.get();
            return ui && ui->isGame && thrower->bullet && thrower->canShoot;
        },
        900));
    ASSERT_TRUE(ads->IsRewardedVideoReady());
    Outcome out;
    ads->ShowRewardedVideo(out.onEarned(), out.onCancelled());
    const glm::vec2 aim = glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f);
    h->press(aim);
    h->step(3);
    h->release();
    // Gives a throw that slipped through the advert time to show.
    playFor(1);
    EXPECT_FALSE(thrower->shoot);
    EXPECT_FALSE(GameManager::Instance()->IsBallFlying);
    // Together with the second before it this passes the advert's 2 s, so the reward text is due.
    playFor(1.5f);
    const auto& overlay = engine::NullRenderBackend::current()->lastFrame().overlay;
    EXPECT_TRUE(std::any_of(overlay.begin(), overlay.end(), [](const engine::PaintCommand& p) {
        return p.text == "Reward earned!";
    }));
    tapClose();
    h->step(2);
    EXPECT_EQ(out.earned, 1);
    EXPECT_EQ(out.cancelled, 0);
    EXPECT_FALSE(thrower->shoot) << "the close tap did not reach the game";

    // The same gesture as under the advert now throws, which shows that the advert was what
    // blocked it.
    h->press(aim);
    h->step(3);
    h->release();
    EXPECT_TRUE(h->runUntil([&] { return thrower->shoot; }, 60)) << "play goes on";
}

TEST(AdsOptionTest, ParsesStrictly) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The rejected texts cover empty items, fractions outside 0 to 1, negative or non-finite
    // numbers, a repeated key, an unknown key and a key in the wrong case.
    const Case cases[] = {
        {"fill=0.5,latency=2,showfail=0.1,length=3", true},
        {"length=0,fill=1", true},
        {"fill=0", true},
        {"", false},
        {"fill", false},
        {"fill=", false},
        {"fill=1,", false},
        {",fill=1", false},
        {"fill=1.5", false},
        {"showfail=-0.1", false},
        {"latency=-1", false},
        {"length=abc", false},
        {"latency=inf", false},
        {"fill=nan", false},
        {"fill=1,fill=0", false},
        {"speed=1", false},
        {"FILL=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AdsOverride o;
        std::string error;
        EXPECT_EQ(parseAdsOverride(c.text, o, error), c.ok) << error;
        // The error text is filled exactly when parsing fails, so a caller may print it without a
        // further check.
        EXPECT_EQ(error.empty(), c.ok);
    }
    AdsOverride o;
    std::string error;
    ASSERT_TRUE(parseAdsOverride("latency=2.5,showfail=0.25", o, error));
    // A key that was not given stays unset, which differs from a given 0.
    EXPECT_FALSE(o.fill);
    // Exact comparison works because 2.5 and 0.25 have exact binary values.
    EXPECT_EQ(o.latency, 2.5f);
    EXPECT_EQ(o.showFail, 0.25f);
    EXPECT_FALSE(o.length);

    const char* args[] = {"glimmet", "--ads", "fill=2"};
    BootOptions boot;
    EXPECT_FALSE(parseBootOptions(3, args, boot, error));
    // The message has to name the offending key, so the user can tell which part of the option was
    // refused.
    EXPECT_NE(error.find("fill"), std::string::npos);
}

}  // namespace

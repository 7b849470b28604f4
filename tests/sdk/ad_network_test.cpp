/*
 * Drives the advert network with a clock that the tests set themselves, so latencies and
 * countdowns pass without real waiting. A test creates an advert on a network, connects handlers,
 * asks for a load and then moves the clock to where an answer falls due. Events arrive on the
 * network's worker thread and are collected by an AdRecorder, which the test thread reads after
 * the clock has moved. Showing uses up a loaded advert, and closing goes through the network,
 * which holds what is on screen.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ad_recorder.h"
#include "platform/sdk/ads/ad_network.h"

using namespace engine::ads;
using Type = AdEventType;

namespace {

// The tests pass these by position: fill rate, load latency, show failure rate, advert length.
// Rates run from 0 (never) to 1 (always).
NetworkSettings settings(float fill, float latency, float showFail, float length) {
    NetworkSettings s;
    s.fillRate = fill;
    s.loadLatency = latency;
    s.showFailureRate = showFail;
    s.adLength = length;
    return s;
}

TEST(AdNetworkTest, ALoadAnswersAfterTheLatencyOnTheWorkerThread) {
    TestNetwork t(settings(1, 1.5f, 0, 5));
    AdRecorder rec;
    auto ad = InterstitialAd::create(t.network, "unit-i");
    ad->connect(rec.events());
    ad->load({});
    // Still short of the 1.5 latency, so neither an event nor a loaded advert may be seen.
    t.at(1.0);
    EXPECT_TRUE(rec.types().empty());
    EXPECT_FALSE(ad->isLoaded());
    t.at(1.5);
    ASSERT_EQ(rec.types(), std::vector<Type>{Type::Loaded});
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_NE(rec.all()[0].thread, std::this_thread::get_id());
}

TEST(AdNetworkTest, LoadFailuresSayWhy) {
    struct Case {
        const char* name;
        float fill;
        bool initialise;
        bool houseAds;
        std::string unitId;
        AdErrorCode expected;
    };
    const Case cases[] = {
        {"no fill", 0.0f, true, true, "unit", AdErrorCode::NoFill},
        {"nothing to serve", 1.0f, true, false, "unit", AdErrorCode::NoFill},
        {"not initialised", 1.0f, false, true, "unit", AdErrorCode::InvalidRequest},
        {"no unit id", 1.0f, true, true, "", AdErrorCode::InvalidRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The network is built by hand here because the cases need one that is not initialised or
        // has no house adverts.
        auto network = std::make_shared<AdNetwork>(1);
        if (c.initialise) network->initialize("test-app", settings(c.fill, 0.5f, 0, 5));
        if (c.houseAds) network->setHouseAds({testHouseAd()});
        AdRecorder rec;
        auto ad = RewardedAd::create(network, c.unitId);
        ad->connect(rec.events());
        ad->load({});
        // The clock goes past the 0.5 latency, then settle comes before the events are read, so
        // that the worker's answer is in.
        network->publishClock(1);
        network->settle();
        const auto seen = rec.all();
        // A refused load must answer exactly once, with no second event after the failure.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].type, Type::FailedToLoad);
        EXPECT_EQ(seen[0].error, c.expected);
        EXPECT_FALSE(ad->isLoaded());
        ad.reset();
        network->stop();
    }
}

TEST(AdNetworkTest, TheFillRateIsARateAndTheSameSeedGivesTheSameAnswers) {
    // Each call starts a new network from its seed and records 200 loads one after another, so the
    // vectors compare the whole order of answers and not just the totals.
    auto fills = [](uint64_t seed) {
        TestNetwork t(settings(0.5f, 0, 0, 5), seed);
        std::vector<bool> out;
        for (int i = 0; i < 200; ++i) {
            auto ad = InterstitialAd::create(t.network, "unit-i");
            ad->load({});
            t.at(0);
            out.push_back(ad->isLoaded());
        }
        return out;
    };
    const std::vector<bool> first = fills(7);
    EXPECT_EQ(fills(7), first);
    EXPECT_NE(fills(8), first);
    const auto filled = std::count(first.begin(), first.end(), true);
    // At a rate of 0.5 about 100 of 200 loads fill, with a standard deviation near 7, so these
    // bounds lie over four deviations out. The seed is fixed, so the count does not vary between
    // runs.
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
}

TEST(AdNetworkTest, ShowFailuresLeaveNothingOnScreen) {
    struct Case {
        const char* name;
        float showFail;
        bool load;
        bool otherOnScreen;
        AdErrorCode expected;
    };
    const Case cases[] = {
        {"failure rate 1", 1.0f, true, false, AdErrorCode::ShowFailed},
        {"shown before loaded", 0.0f, false, false, AdErrorCode::NotReady},
        {"another advert on screen", 0.0f, true, true, AdErrorCode::AlreadyShowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNetwork t(settings(1, 0, c.showFail, 5));
        AdRecorder rec;
        auto other = InterstitialAd::create(t.network, "unit-i");
        auto ad = RewardedAd::create(t.network, "unit-r");
        ad->connect(rec.events());
        other->load({});
        if (c.load) ad->load({});
        t.at(0);
        // The interstitial takes the screen first; the rewarded advert is loaded and would
        // otherwise be able to show.
        if (c.otherOnScreen) other->show();
        ad->show();
        t.at(0);
        const auto seen = rec.all();
        ASSERT_FALSE(seen.empty());
        // Only the last event is compared, since the cases that load record a Loaded event before
        // the failure.
        EXPECT_EQ(seen.back().type, Type::FailedToShow);
        EXPECT_EQ(seen.back().error, c.expected);
        const auto showing = t.network->fullScreen();
        // A failed show must not disturb the screen: it stays empty, or keeps the interstitial
        // that was there.
        EXPECT_EQ(showing.has_value(), c.otherOnScreen);
        if (showing) {
            EXPECT_EQ(showing->format, AdFormat::Interstitial);
        }
    }
}

TEST(AdNetworkTest, ARewardedAdvertRewardsWhenItsTimerRunsOutAndNotWhenClosedEarly) {
    struct Case {
        const char* name;
        double closeAt;
        std::vector<Type> expected;
    };
    const std::vector<Type> earned{Type::Loaded, Type::Opening, Type::EarnedReward, Type::Closed};
    const std::vector<Type> early{Type::Loaded, Type::Opening, Type::Closed};
    // The advert is shown at 10 and lasts 3, so its timer runs out at 13. A close at 13.0 still
    // earns the reward, while one at 12.9 comes after only 2.9 and does not.
    const Case cases[] = {
        {"watched to the end", 14.0, earned},
        {"closed in the frame the timer runs out", 13.0, earned},
        {"closed early", 12.9, early},
        {"closed at once", 10.0, early},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNetwork t(settings(1, 1, 0, 3));
        AdRecorder rec;
        auto ad = RewardedAd::create(t.network, "unit-r");
        ad->connect(rec.events());
        ad->load({});
        t.at(10);
        ASSERT_TRUE(ad->isLoaded());
        ad->show();
        EXPECT_FALSE(ad->isLoaded());  // used up
        const auto showing = t.network->fullScreen();
        ASSERT_TRUE(showing);
        EXPECT_EQ(showing->format, AdFormat::Rewarded);
        // A rewarded advert may be closed from the start, at the cost of the reward; an
        // interstitial has to wait for its countdown.
        EXPECT_TRUE(showing->closable(10));
        EXPECT_FLOAT_EQ(showing->remaining(11), 2.0f);
        // The clock and the close come from the same frame, as the module does it.
        t.network->publishClock(c.closeAt);
        EXPECT_TRUE(t.network->closeFullScreen());
        t.at(c.closeAt);
        // Time runs on well past 13, so a timer left running by an early close would show up as a
        // late reward.
        t.at(20);
        EXPECT_EQ(rec.types(), c.expected);
        EXPECT_FALSE(t.network->fullScreen());
        for (const AdRecorder::Seen& s : rec.all()) EXPECT_NE(s.thread, std::this_thread::get_id());
    }
}

TEST(AdNetworkTest, AnInterstitialClosesOnlyOnceItsCountdownHasRunOut) {
    TestNetwork t(settings(1, 0, 0, 5));
    AdRecorder rec;
    auto ad = InterstitialAd::create(t.network, "unit-i");
    ad->connect(rec.events());
    ad->load({});
    t.at(1);
    ad->show();
    t.at(3);
    // Shown at 1 with length 5, it can close from 6 on. At 3 the close is refused, the advert
    // stays up and 3 remain.
    EXPECT_FALSE(t.network->closeFullScreen());
    ASSERT_TRUE(t.network->fullScreen());
    EXPECT_FALSE(t.network->fullScreen()->closable(3));
    EXPECT_FLOAT_EQ(t.network->fullScreen()->remaining(3), 3.0f);
    t.at(6);
    EXPECT_TRUE(t.network->closeFullScreen());
    t.at(6);
    EXPECT_EQ(rec.types(), (std::vector<Type>{Type::Loaded, Type::Opening, Type::Closed}));
    // With nothing on screen a close reports false, so a repeated close has no effect.
    EXPECT_FALSE(t.network->closeFullScreen());
}

TEST(AdNetworkTest, TheBannerIsOnScreenWhileLoadedAndNotHidden) {
    TestNetwork t(settings(1, 1, 0, 5));
    auto banner = BannerView::create(t.network, "unit-b", AdSize::Banner, AdPosition::Bottom);
    banner->load({});
    EXPECT_FALSE(t.network->banner());
    t.at(1);
    ASSERT_TRUE(t.network->banner());
    EXPECT_EQ(t.network->banner()->creative.headline, "Stage 2 awaits!");
    // Hiding keeps the loaded advert: show brings it back at once, without another load or any
    // move of the clock.
    banner->hide();
    EXPECT_FALSE(t.network->banner());
    banner->show();
    EXPECT_TRUE(t.network->banner());
    banner.reset();
    EXPECT_FALSE(t.network->banner());
}

TEST(AdNetworkTest, NoHandlerRunsOnceAnObjectIsDestroyed) {
    TestNetwork t(settings(1, 1, 0, 5));
    AdRecorder rec;
    auto ad = RewardedAd::create(t.network, "unit-r");
    ad->connect(rec.events());
    ad->load({});
    ad->destroy();
    // The load would have answered at 1, so by now its event is overdue and must have been
    // discarded.
    t.at(2);
    EXPECT_TRUE(rec.types().empty());
    // Dropping an object is destroying it.
    auto dropped = RewardedAd::create(t.network, "unit-r");
    dropped->connect(rec.events());
    dropped->load({});
    dropped.reset();
    // This load was asked for at 2 and would answer at 3. Both adverts share one recorder, so the
    // check below covers them together.
    t.at(4);
    EXPECT_TRUE(rec.types().empty());
}

TEST(AdNetworkTest, AHandlerMayReplaceItsOwnObject) {
    // What an advert wrapper does on a close: drop the object whose event this is and
    // request a new one, from the worker thread.
    TestNetwork t(settings(1, 0, 0, 0));
    // The closed handler replaces this on the worker thread, so after the first request the test
    // uses it only once t.at has returned.
    std::shared_ptr<RewardedAd> current;
    std::atomic<int> loads{0};
    // Declared before it is assigned because the lambda calls itself through this variable from
    // the closed handler.
    std::function<void()> request;
    request = [&] {
        current = RewardedAd::create(t.network, "unit-r");
        AdEvents e;
        e.loaded = [&](const AdEvent&) { ++loads; };
        e.closed = [&](const AdEvent&) { request(); };
        current->connect(std::move(e));
        current->load({});
    };
    request();
    t.at(1);
    ASSERT_EQ(loads, 1);
    current->show();
    EXPECT_TRUE(t.network->closeFullScreen());
    t.at(2);
    // One load comes from the first request and one from the request made inside the closed
    // handler.
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(current->isLoaded());
    // The handlers refer to loads and request, so the advert is dropped while both still exist.
    current.reset();
}

TEST(AdNetworkTest, ANetworkStoppedWithEventsPendingDeliversNothing) {
    auto network = std::make_shared<AdNetwork>(1);
    network->initialize("test-app", settings(1, 1, 0, 5));
    network->setHouseAds({testHouseAd()});
    AdRecorder rec;
    auto ad = InterstitialAd::create(network, "unit-i");
    ad->connect(rec.events());
    ad->load({});
    // Stopped while the load is pending; the clock then passes its due time of 1, and still
    // nothing may be delivered.
    network->stop();
    network->publishClock(5);
    network->settle();
    ad->load({});
    EXPECT_TRUE(rec.types().empty());
}

}  // namespace

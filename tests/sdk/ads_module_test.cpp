/*
 * Runs the ads module in a real engine with scripted input and a null render backend, and checks
 * who gets the pointer, what is painted over the UI and in which frame events arrive. The fixture
 * starts a house network whose loads take no time and whose adverts last 2 s. A test scripts a
 * press or a back key, runs frames, and compares what a probe component in the scene saw with what
 * the network has on screen. Time moves only with the frames, 30 to the second, so waits are
 * written as frame counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ad_recorder.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/sdk/ads/ads_module.h"

using namespace engine;
using namespace engine::ads;

namespace {

// What the game saw of the pointer.
class PointerProbe : public Component {
  public:
    // A press adds one to presses, while heldFrames grows with each frame the pointer stays down.
    int presses = 0, releases = 0, heldFrames = 0, backs = 0;

  protected:
    // Reads the shared Input state, so a press that the adverts keep for themselves adds nothing
    // here.
    void update() override {
        presses += Input::pointerPressed();
        releases += Input::pointerReleased();
        heldFrames += Input::pointerHeld();
        backs += Input::backPressed();
    }
};

// Stands for the UI: something drawn in the overlay pass before the adverts.
class UiStandIn : public OverlayDrawer {
  public:
    // The timer test relies on this order being drawn before the adverts.
    int overlayOrder() const override { return 1000; }
    void drawOverlay(Painter2D& p) override {
        p.drawText("UI", {0, 0}, {10, 10}, 10, {1, 1, 1, 1}, TextAlign::Left);
    }
};

class AdsModuleTest : public ::testing::Test {
  protected:
    AdsModuleTest() {
        auto input = std::make_unique<ScriptedInput>();
        // The raw pointer is taken before the move, since ownership passes to the input module;
        // the ads module below is handled the same way.
        script = input.get();
        engine.addModule(std::make_unique<InputModule>(std::move(input)));
        auto module = std::make_unique<AdsModule>(1, true);
        ads = module.get();
        engine.addModule(std::move(module));
        engine.addModule(std::make_unique<RenderModule>(std::make_unique<NullRenderBackend>()));
        probe = &engine.scene().createObject("Probe").addComponent<PointerProbe>();
        NetworkSettings s;
        // With no latency a load is answered by the next frame, so the tests run one frame between
        // load and show.
        s.loadLatency = 0;
        s.adLength = 2;
        ads->network()->initialize("test-app", s);
        ads->network()->setHouseAds({testHouseAd()});
        // Registers the address of a member, which the destructor has to take back before ui is
        // gone.
        addOverlayDrawer(&ui);
    }
    ~AdsModuleTest() override { removeOverlayDrawer(&ui); }

    // Takes three frames in all. The two with the pointer down let the scene see both the press
    // and the hold.
    void tap(glm::vec2 at) {
        script->press(at);
        engine.runFrames(2);
        script->release();
        engine.runFrames(1);
    }
    // The middle of the close rectangle by layout alone, whether or not the button is showing.
    glm::vec2 closeButton() const {
        const AdRect r = layoutFullScreen(glm::vec2(screenSize())).close;
        return (r.min + r.max) / 2.0f;
    }
    // Texts come out in paint order, so an earlier entry lies beneath a later one.
    std::vector<std::string> overlayTexts() const {
        std::vector<std::string> out;
        for (const PaintCommand& c : NullRenderBackend::current()->lastFrame().overlay)
            if (c.kind == PaintCommand::Kind::Text) out.push_back(c.text);
        return out;
    }
    // Matches a whole text, not a part of one.
    bool drew(const std::string& text) const {
        const auto texts = overlayTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Declared first and so destroyed last; script, ads and probe point into objects it owns.
    Engine engine;
    ScriptedInput* script = nullptr;
    AdsModule* ads = nullptr;
    PointerProbe* probe = nullptr;
    UiStandIn ui;
};

TEST_F(AdsModuleTest, AFullScreenAdvertTakesAllInputUntilItsCloseButtonIsTapped) {
    AdRecorder rec;
    auto ad = InterstitialAd::create(ads->network(), "unit-i");
    ad->connect(rec.events());
    ad->load({});
    engine.runFrames(1);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();

    // This tap, the back key and the next tap take 3 + 1 + 3 = 7 frames, well inside the 2 s
    // countdown.
    tap({270, 400});
    script->back();
    engine.runFrames(1);
    tap(closeButton());  // the countdown is still running: no close button yet
    EXPECT_TRUE(ads->network()->fullScreen());
    EXPECT_EQ(probe->presses + probe->releases + probe->heldFrames + probe->backs, 0);

    engine.runFrames(60);  // two seconds
    tap(closeButton());
    EXPECT_FALSE(ads->network()->fullScreen());
    EXPECT_EQ(probe->presses + probe->releases + probe->heldFrames, 0);
    engine.runFrames(1);  // the close reaches the handlers by the next frame
    EXPECT_EQ(rec.types(), (std::vector<AdEventType>{AdEventType::Loaded, AdEventType::Opening,
                                                     AdEventType::Closed}));

    // The same point that the advert swallowed before now reaches the game, as one press and one
    // release.
    tap({270, 400});
    EXPECT_EQ(probe->presses, 1);
    EXPECT_EQ(probe->releases, 1);
}

TEST_F(AdsModuleTest, APressHeldWhenTheAdvertClosesStaysWithTheAdvertUntilReleased) {
    auto ad = RewardedAd::create(ads->network(), "unit-r");
    ad->load({});
    engine.runFrames(1);
    ad->show();
    // The press begins under the advert and outlasts it. Passing on the rest would give the game a
    // hold and a release without a press.
    script->press({270, 400});
    engine.runFrames(2);
    script->back();  // a rewarded advert closes at any time
    engine.runFrames(2);
    EXPECT_FALSE(ads->network()->fullScreen());
    script->release();
    engine.runFrames(2);
    EXPECT_EQ(probe->presses + probe->releases + probe->heldFrames, 0);
}

TEST_F(AdsModuleTest, TheRewardedAdvertDrawsItsTimerOverTheUi) {
    auto ad = RewardedAd::create(ads->network(), "unit-r");
    ad->load({});
    engine.runFrames(1);
    ad->show();
    engine.runFrames(1);
    EXPECT_TRUE(drew("Reward in 2 s"));
    EXPECT_TRUE(drew("Stage 2 awaits!"));
    EXPECT_TRUE(drew("Ad"));
    // The UI stand-in comes first, the advert over it.
    EXPECT_EQ(overlayTexts().front(), "UI");
    engine.runFrames(60);
    EXPECT_TRUE(drew("Reward earned!"));
    script->back();
    engine.runFrames(2);
    // Compares the whole list, so a single text left over from the advert would fail.
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"UI"});
}

TEST_F(AdsModuleTest, InLockstepEventsArriveAtTheStartOfTheFrameAfterTheyFellDue) {
    // The frame waits while the worker delivers, so reading the frame count there is safe.
    std::vector<std::pair<AdEventType, uint64_t>> seen;
    // One handler fills all seven slots, so an event of an unexpected type would also land in the
    // list.
    auto note = [&](const AdEvent& e) { seen.push_back({e.type, Time::frameCount()}); };
    NetworkSettings s;
    s.loadLatency = 0.5f;  // 15 frames
    s.adLength = 2;
    // Replaces the fixture's settings, since a load without latency would leave no delay to
    // measure.
    ads->network()->initialize("test-app", s);
    auto ad = RewardedAd::create(ads->network(), "unit-r");
    ad->connect({note, note, note, note, note, note, note});
    engine.runFrames(1);
    ad->load({});  // on frame 1's clock, 1/30 s: due at 16/30
    // Reaches frame 21, five frames past the load's due time in frame 16.
    engine.runFrames(20);
    ad->show();  // after frame 21
    script->back();
    engine.runFrames(3);  // closed in frame 22
    // Load: 1/30 + 15/30 = 16/30, so frame 16. The show after frame 21 opens in frame 22; the
    // close happens in that frame too and is delivered at the start of frame 23.
    const std::vector<std::pair<AdEventType, uint64_t>> expected{
        {AdEventType::Loaded, 16}, {AdEventType::Opening, 22}, {AdEventType::Closed, 23}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AdsModuleTest, TheBannerTakesThePressesOnItAndNoOthers) {
    auto banner = BannerView::create(ads->network(), "unit-b", AdSize::Banner, AdPosition::Bottom);
    banner->load({});
    engine.runFrames(1);
    const AdRect strip = layoutBanner(glm::vec2(screenSize()), AdPosition::Bottom);
    // The bottom strip starts at y = 0, so y grows upwards here.
    EXPECT_EQ(strip.min, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(strip.max.x, float(screenSize().x));
    engine.runFrames(1);
    EXPECT_TRUE(drew("Stage 2 awaits!"));

    tap({270, strip.max.y / 2});
    EXPECT_EQ(probe->presses + probe->releases + probe->heldFrames, 0);
    // Twenty units above the strip's upper edge, just outside the banner.
    tap({270, strip.max.y + 20});
    EXPECT_EQ(probe->presses, 1);

    banner->hide();
    // The same point as the first tap: with the banner hidden, the press goes to the game and the
    // count rises from 1 to 2.
    tap({270, strip.max.y / 2});
    EXPECT_EQ(probe->presses, 2);
}

}  // namespace

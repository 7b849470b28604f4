/*
 * Joins the advert network to the engine's frame. beginFrame gives the network the clock, then
 * filters the input before the game reads it; drawOverlay paints what the network has on screen.
 * Both take their rectangles from the same layout functions and screen size, so presses are tested
 * against what is drawn.
 */
#include "platform/sdk/ads/ads_module.h"

#include "platform/core/time.h"
#include "platform/input/input.h"

namespace engine::ads {
namespace {

// Where the game sees the pointer while an advert holds it: off every screen, so that a
// press the UI was tracking ends on nothing.
constexpr glm::vec2 kNowhere{-1e6f, -1e6f};

void takeAway(InputEvents& in) {
    in = InputEvents{};
    in.pointerPosition = kNowhere;
}

}  // namespace

AdsModule::AdsModule(uint64_t seed, bool lockstep)
    : network_(std::make_shared<AdNetwork>(seed)), lockstep_(lockstep) {
    network_->setLockstep(lockstep);
    addOverlayDrawer(this);
}

AdsModule::~AdsModule() {
    // Unregistered first so that no draw call reaches a dying module. The network is stopped
    // explicitly because advert units share its ownership and may outlive the module.
    removeOverlayDrawer(this);
    network_->stop();
}

AdsModule* AdsModule::find() {
    return Engine::exists() ? Engine::current().module<AdsModule>() : nullptr;
}

void AdsModule::beginFrame() {
    network_->publishClock(Time::state().unscaledTime);
    // Has to follow publishClock: it waits for the jobs that the new time made due.
    if (lockstep_) network_->settle();

    InputEvents& in = Input::state();
    const glm::vec2 screen(screenSize());
    const glm::vec2 at = in.pointerPosition;
    if (network_->fullScreen()) {
        const AdRect close = layoutFullScreen(screen).close;
        // A tap must start and end on the button; handling down before up lets both fall in one
        // frame.
        if (in.pointerDown) pressOnClose_ = close.contains(at);
        const bool tapped = in.pointerUp && pressOnClose_ && close.contains(at);
        if (in.pointerUp) pressOnClose_ = false;
        if (tapped || in.back) network_->closeFullScreen();
        // Read before takeAway clears it. A finger still down when the advert closes stays hidden
        // from the game until its release.
        swallowing_ = in.pointerHeld;
        takeAway(in);
        return;
    }
    pressOnClose_ = false;
    if (in.pointerDown) {
        const auto banner = network_->banner();
        if (banner && layoutBanner(screen, banner->position).contains(at)) swallowing_ = true;
    }
    if (!swallowing_) return;
    const bool released = in.pointerUp || !in.pointerHeld;
    takeAway(in);
    if (released) swallowing_ = false;
}

void AdsModule::drawOverlay(Painter2D& painter) {
    if (painter.discardsDrawing()) return;
    const glm::vec2 screen(screenSize());
    const auto showing = network_->fullScreen();
    if (showing) {
        painter_.paintFullScreen(painter, screen, *showing, network_->now());
        // The backdrop fills the whole screen, so the banner is left out.
        return;
    }
    if (const auto banner = network_->banner()) painter_.paintBanner(painter, screen, *banner);
}

}  // namespace engine::ads

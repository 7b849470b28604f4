#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/engine.h"
#include "platform/render/painter2d.h"
#include "platform/sdk/ads/ad_network.h"
#include "platform/sdk/ads/ad_painter.h"

namespace engine::ads {

// The advertising SDK of one run: owns the house network and joins it to the frame.
//  - At the input point (add it right after the InputModule, before the UI's event system)
//    it publishes the engine's unscaled time to the network; in lockstep (headless runs) it
//    then waits while the worker delivers what became due, so that the events reach the game
//    in the same frames on every run (otherwise they come whenever the worker gets to them).
//    Then it takes the input away from the game
//    while an advert needs it: everything while a full-screen advert is on screen (a tap on
//    its close button or the back key closes it), a press on the banner until its release.
//  - In the overlay pass it draws the banner, then the full-screen advert, over the UI.
class AdsModule : public EngineModule, public OverlayDrawer {
  public:
    // Over everything else drawn in the overlay pass.
    static constexpr int kOverlayOrder = 1 << 20;

    AdsModule(uint64_t seed, bool lockstep);
    // Stops the network's worker, then lets it go.
    ~AdsModule() override;

    // The module of the running engine, or null. Main thread.
    static AdsModule* find();
    const std::shared_ptr<AdNetwork>& network() const { return network_; }

    void beginFrame() override;
    int overlayOrder() const override { return kOverlayOrder; }
    void drawOverlay(Painter2D& painter) override;

  private:
    std::shared_ptr<AdNetwork> network_;
    AdPainter painter_;
    bool lockstep_;
    bool pressOnClose_ = false;  // the pointer went down on the close button
    bool swallowing_ = false;    // a press that an advert took, until its release
};

}  // namespace engine::ads

#pragma once

#include "platform/core/component.h"
#include "platform/render/painter2d.h"

// Draws the physics world's shapes over the picture (`--physics-debug`): each debug line of
// the physics module, seen through the main camera, as a row of small dots in its colour.
class PhysicsDebugOverlay : public engine::Component, public engine::OverlayDrawer {
  public:
    int overlayOrder() const override { return 1000; }  // over everything
    void drawOverlay(engine::Painter2D& painter) override;

  protected:
    void onEnable() override { engine::addOverlayDrawer(this); }
    void onDisable() override { engine::removeOverlayDrawer(this); }
};

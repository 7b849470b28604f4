#pragma once

#include "platform/core/component.h"

// Tells the engine's frame statistics when the game first takes the player's input: the main
// menu (or play) shown with its stage built.
class InteractiveProbe : public engine::Component {
  protected:
    void update() override;
};

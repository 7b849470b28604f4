#pragma once

#include "platform/core/component.h"

// `--play-stage N`: once the player record is loaded, N is the saved stage for this run, so the
// start-up builds it and a win saves N + 1, as for a player who reached N.
class SavedStageOverride : public engine::Component {
  public:
    int stage = 1;

  protected:
    void start() override;
};

#pragma once

#include "platform/sdk/analytics.h"

// Analytics events written to the game's log (information lines, so debug builds only), for
// runs without an analytics service of their own.
class AnalyticsLog : public engine::Analytics::Sink {
  public:
    void send(const engine::Analytics::Event& event) override;
};

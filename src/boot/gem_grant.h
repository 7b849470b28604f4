#pragma once

#include "platform/core/component.h"

// `--grant-gems N`: once the player record is loaded, N gems are added to it and it is saved,
// with the line "granted N gems" on standard output.
class GemGrant : public engine::Component {
  public:
    int gems = 0;

  protected:
    void start() override;
};

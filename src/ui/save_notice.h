#pragma once

#include "platform/core/component.h"

// The short notice that the player's progress could not be saved: shown over every screen
// for a few seconds of real time at each save that failed, then hidden again. It never takes
// a tap (its graphics are no raycast targets), so play goes on beneath it.
class SaveNotice : public engine::Component {
  public:
    float seconds = 3;  // how long one showing lasts, real time

    // Shows the notice, or keeps it up for another full showing when it is up.
    void Show();
    bool shown() const;

    void readFields(engine::FieldReader& r) override;

  protected:
    void update() override;

  private:
    float hideAt_ = 0;  // unscaled time at which the notice goes
};

#pragma once

#include "platform/core/component.h"

// The overlay over the stage: stage progress with one marker per section and the catches
// still needed in the current section.
class UIGameplay : public engine::Component {
  public:
    int currLevel = 0;         // stage number shown
    int totalSections = 0;     // markers laid out
    int finishedSections = 0;  // markers filled
    int remainingCatches = 0;  // the remaining-catches label

    void SetSection(int level, int totalSection);
    void UpdateSection(int currSection);
    // r = maxBalls of the current section - catches so far; shown when r is 1 or more,
    // otherwise the label keeps what it showed.
    void SetCurrentBall();
};

#pragma once

#include "platform/core/component.h"
#include "platform/task/task.h"

// Drives the launch: the screens, the sprite table and effects, the sounds, the ball in use
// and the saved stage are loaded and built one after the other while the loading bar fills,
// then the screen controller hands over to the main menu.
class LoadManager : public engine::Component {
  public:
    // Loads the template of the ball in use as the thrower's ball.
    void LoadItem();

  protected:
    void start() override;

  private:
    engine::Task Init();
};

#pragma once

#include "platform/core/component.h"
#include "platform/task/task.h"

// Runs play until the screens take over: `--play-stage N` (or, with stage 0, the saved
// stage): loads the sounds, builds the stage and starts play as the tap on the main menu would,
// and says how each attempt ends with one line on standard output ("stage N won", "stage N
// lost in section K"). Interactive runs then go on: the next stage after a win, the same
// stage again after a loss (R within two seconds of it rewinds the lost throw instead). With
// `exitOnResult` (the autoplayer's runs) the program quits after the first result, with exit code 0
// for a win and 1 for a loss. The key S shows the shop view with its turntable and goes back to
// play.
class PlayStageDirector : public engine::Component {
  public:
    int stage = 0;  // 0: the stage saved in the player record
    bool exitOnResult = false;

    // 0 while the attempt runs, then 0 (won), 1 (lost) or 2 (no such stage).
    int exitCode() const { return exitCode_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }

  protected:
    void start() override;
    void update() override;

  private:
    engine::Task begin();
    engine::Task playStage(int level);
    engine::Task afterLoss(int level);
    void report(bool won);

    int exitCode_ = 0;
    int wins_ = 0;
    int losses_ = 0;
    bool waitingForResult_ = false;
};

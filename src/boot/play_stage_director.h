#pragma once

#include "platform/core/component.h"
#include "platform/task/task.h"

// Runs play until the screens take over: `--play-stage N` (or, with stage 0, the saved
// stage): loads the sounds, builds the stage and starts play as the tap on the main menu would,
// and says how each attempt ends with one line on standard output ("stage N won", "stage N
// lost in section K"). The stage played counts as the saved stage, so a win saves the one
// after it. Every attempt begins through the main menu's entry (the stage's gems and the
// turntable start afresh). Interactive runs then go on: the next stage after a win, the same
// stage again after a loss (R within two seconds of it rewinds the lost throw instead). With `exitOnResult` (the autoplayer's runs) the program quits
// after the first result; see the exit codes below. The key S shows the shop view with its
// turntable; S again leaves it the way the shop's back button does, through the main menu,
// and play starts again on the stage put back to its start.
class PlayStageDirector : public engine::Component {
  public:
    // Exit codes of a run with exitOnResult.
    static constexpr int kWon = 0;
    static constexpr int kLost = 1;
    static constexpr int kNoSuchStage = 2;
    static constexpr int kNothingToPlay = 3;  // the stage file builds no section
    static constexpr int kNoResult = 4;       // the run stopped before the attempt ended

    int stage = 0;  // 0: the stage saved in the player record
    bool exitOnResult = false;

    // Whether the first attempt has ended (won, lost, or could not be played).
    bool hasResult() const { return hasResult_; }
    // The exit code of the run: kNoResult until hasResult().
    int exitCode() const { return hasResult_ ? exitCode_ : kNoResult; }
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
    void end(int code);

    int exitCode_ = kWon;
    bool hasResult_ = false;
    int wins_ = 0;
    int losses_ = 0;
    bool waitingForResult_ = false;
};

#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>

#include "autoplay/autoplay_plan.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "ui/enums.h"

namespace engine {
class Button;
class ScriptedInput;
}  // namespace engine

// Plays the game through its screens like a person: taps the stage on the main menu, throws
// where the aim says, presses the buttons of the win, lose and pause screens as the plan
// decides, waits out adverts. All of it through scripted pointer input at the buttons' places
// on screen. Writes one line to standard output per screen state entered ("state WIN"), per
// stage result ("stage 3 won", "stage 3 lost in section 2", "stage 3 skipped"), per rewind
// ("rewind"), per advert ("advert rewarded") and per claim ("claimed 10 gems (x2)"), and asks
// the program to quit when its run is over.
class AutoplayPilot : public engine::Component {
  public:
    // Where to press for a throw that reaches a catcher (hit) or none (miss), or nothing when
    // no such aim is found yet.
    using Aim = std::function<std::optional<glm::vec2>(bool hit)>;

    engine::ScriptedInput* input = nullptr;
    Aim aim;
    AutoplayPlan plan;
    int stagesToFinish = 0;         // stop after this many stages won or skipped (0: no limit)
    bool endAtFirstResult = false;  // stop at the first stage result
    int holdFrames = 3;             // frames a throw is held

    // Exit codes of an autoplayed run.
    static constexpr int kWon = 0;            // the stages asked for were finished
    static constexpr int kLost = 1;           // a loss ended it, or too many in a row
    static constexpr int kNothingToPlay = 3;  // the stage builds no section
    static constexpr int kNoResult = 4;       // the run stopped before its end

    int exitCode() const { return exitCode_; }
    // The run reached its end (and asked the program to quit).
    bool finished() const { return done_; }
    // Stage results so far: won or skipped, and lost.
    int wins() const { return finished_; }
    int losses() const { return losses_; }

  protected:
    void update() override;

  private:
    enum class Step { Idle, Holding, Pressing, Waiting };
    static constexpr int kMaxLossesInARow = 20;

    // Reports a full-screen advert once and waits it out (closing it when it can be closed);
    // true while one is on screen.
    bool watchAdvert();
    void watchState();
    void onResult(Enums::UISTATE state);
    void decide();
    void decideThrow();
    void decideLose();
    void decideWin();
    bool press(const engine::Ref<engine::Button>& button);
    void finish(int code);
    void say(const std::string& line);

    Enums::UISTATE seen_ = Enums::UISTATE::LOADING;
    Step step_ = Step::Idle;
    int frames_ = 0;   // frames in the current step
    int waitFor_ = 0;  // frames to wait before the next decision
    glm::vec2 pointer_{0};
    int finished_ = 0;
    int lossesInARow_ = 0;
    int losses_ = 0;
    bool skipping_ = false;    // the stage is being skipped
    bool skipOnMenu_ = false;  // take the overlay's skip offer on the main menu
    int gemsBefore_ = 0;       // the balance when the win screen came up
    int stageGems_ = 0;        // the stage's gems when the win screen came up
    bool wasRewinding_ = false;
    double advertStart_ = -1;  // clock time of the advert last reported
    int noAimFrames_ = 0;
    int exitCode_ = 0;
    bool done_ = false;
};

/*
 * Plays the game one pointer gesture at a time, as a state machine stepped by update. Each update
 * reports a change of screen or a rewind, lets a full-screen advert take over, then advances the
 * gesture in progress. Only when no gesture or wait is pending does it decide what the current
 * screen needs. A decision starts at most one gesture; later updates release the pointer and wait
 * before deciding again. Planned choices come from the plan, with a default when it has none for
 * that point.
 */
#include "autoplay/autoplay_pilot.h"

#include <iostream>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/painter2d.h"
#include "platform/sdk/ads/ad_painter.h"
#include "platform/sdk/ads/ads_module.h"
#include "platform/widgets/button.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/rect_transform.h"
#include "play/new_trajectory.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_lose.h"
#include "ui/ui_manager.h"
#include "ui/ui_win.h"

namespace {

// Frames a screen is given to come in (its "Show" animation) before the pilot reads it, and
// between two presses.
constexpr int kSettleFrames = 20;
// After this long without an aim that reaches a catcher, throw straight ahead.
constexpr int kNoAimFrames = 90;

const char* stateName(Enums::UISTATE s) {
    switch (s) {
        case Enums::UISTATE::LOADING:
            return "LOADING";
        case Enums::UISTATE::MAINMENU:
            return "MAINMENU";
        case Enums::UISTATE::GAMEPLAY:
            return "GAMEPLAY";
        case Enums::UISTATE::WIN:
            return "WIN";
        case Enums::UISTATE::LOSE:
            return "LOSE";
        case Enums::UISTATE::LEAVECONFIRM:
            return "LEAVECONFIRM";
        case Enums::UISTATE::SHOP:
            return "SHOP";
        case Enums::UISTATE::PAUSE:
            return "PAUSE";
    }
    return "?";
}

// A button a player could press now: on screen and interactable.
bool pressable(const engine::Ref<engine::Button>& button) {
    const engine::Button* b = button.get();
    return b && b->gameObject().activeInHierarchy() && b->interactable();
}

// A button on a screen found by its object's name (buttons bound in templates).
engine::Button* findButton(engine::GameObject* screen, std::string_view name) {
    if (!screen) return nullptr;
    for (engine::Button* b : screen->getComponentsInChildren<engine::Button>())
        if (b->gameObject().name() == name) return b;
    return nullptr;
}

}  // namespace

void AutoplayPilot::say(const std::string& line) {
    std::cout << line << std::endl;
}

void AutoplayPilot::finish(int code) {
    // The first code stands: later calls change nothing, and update does no more work once done_
    // is set.
    if (done_) return;
    done_ = true;
    exitCode_ = code;
    engine::Application::quit();
}

void AutoplayPilot::update() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui || !input || done_) return;
    watchState();
    if (done_) return;
    GameManager* gm = GameManager::Instance();
    const bool rewinding = gm && gm->isRewind;
    // Speaks only when the flag turns from false to true, so a rewind lasting many frames gives
    // one line.
    if (rewinding && !wasRewinding_) say("rewind");
    wasRewinding_ = rewinding;

    // While an advert is up the steps below stand still: a wait does not count down and nothing is
    // decided behind it.
    if (watchAdvert()) return;

    switch (step_) {
        case Step::Holding:
            // The finger stays down, moved to the aim, then lifts: a throw.
            input->moveTo(pointer_);
            // decideThrow pressed with frames_ at 0, so with holdFrames at 3 the release comes on
            // the third update after the press.
            if (++frames_ >= holdFrames) {
                input->release();
                step_ = Step::Waiting;
                waitFor_ = kSettleFrames;
            }
            return;
        case Step::Dragging: {
            // A person's swipe: down, across in a few frames, up.
            constexpr int kDragFrames = 8;
            // frames_ runs from 1 to 8 here, so the last move lands exactly on dragTo_ before the
            // finger lifts.
            input->moveTo(glm::mix(dragFrom_, dragTo_, float(++frames_) / kDragFrames));
            if (frames_ >= kDragFrames) {
                input->release();
                step_ = Step::Waiting;
                waitFor_ = kSettleFrames;
            }
            return;
        }
        case Step::Pressing:
            input->release();
            step_ = Step::Waiting;
            waitFor_ = kSettleFrames;
            return;
        case Step::Waiting:
            // Set to 20, the wait returns 19 times, and the twentieth update goes on to decide.
            if (--waitFor_ > 0) return;
            step_ = Step::Idle;
            break;
        case Step::Idle:
            break;
    }
    decide();
}

bool AutoplayPilot::watchAdvert() {
    const engine::ads::AdsModule* module = engine::ads::AdsModule::find();
    const auto showing = module ? module->network()->fullScreen() : std::nullopt;
    if (!showing) return false;
    const bool rewarded = showing->format == engine::ads::AdFormat::Rewarded;
    // The start time tells one advert from the next, so the same advert is reported once however
    // long it runs.
    if (showing->start != advertStart_) {
        advertStart_ = showing->start;
        say(rewarded ? "advert rewarded" : "advert interstitial");
    }
    // Watch a rewarded advert to its end; close an interstitial as soon as it lets us.
    const double now = module->network()->now();
    // This may be the press that opened the advert or the one on its close box; both are lifted
    // here.
    if (step_ == Step::Pressing) {
        // Closed: give the screen time to act on the advert's outcome before deciding again.
        input->release();
        step_ = Step::Waiting;
        waitFor_ = kSettleFrames;
        return true;
    }
    if (!showing->closable(now) || (rewarded && showing->remaining(now) > 0)) return true;
    const engine::ads::AdRect close = engine::ads::layoutFullScreen(engine::screenSize()).close;
    input->press((close.min + close.max) * 0.5f);
    step_ = Step::Pressing;
    return true;
}

void AutoplayPilot::watchState() {
    UIManager* ui = UIManager::Instance.get();
    const Enums::UISTATE now = ui->CURRSTATE;
    if (now == seen_) return;
    const Enums::UISTATE before = seen_;
    seen_ = now;
    say(std::string("state ") + stateName(now));
    step_ = Step::Waiting;
    waitFor_ = kSettleFrames;
    if (before == Enums::UISTATE::WIN && now == Enums::UISTATE::MAINMENU) {
        // onResult stored both figures when the win screen came up. With 100 gems then, 10 for the
        // stage and 120 now, added is 20 and the multiplier 2. The division drops any remainder,
        // and a stage worth 0 gems reports x1 instead of dividing by zero.
        const int added = ui->userData.gem - gemsBefore_;
        const int multiplier = stageGems_ > 0 ? added / stageGems_ : 1;
        say("claimed " + std::to_string(added) + " gems (x" + std::to_string(multiplier) + ")");
    }
    if (now == Enums::UISTATE::WIN || now == Enums::UISTATE::LOSE) onResult(now);
    // Checked on the menu and not in onResult, so the last win screen is still played through and
    // its claim reported before the run ends.
    if (now == Enums::UISTATE::MAINMENU && stagesToFinish > 0 && finished_ >= stagesToFinish)
        finish(kWon);
}

void AutoplayPilot::onResult(Enums::UISTATE state) {
    UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::Instance();
    const int stage = gm ? gm->currStage : 0;
    if (state == Enums::UISTATE::WIN) {
        say("stage " + std::to_string(stage) + (skipping_ ? " skipped" : " won"));
        skipping_ = false;
        ++finished_;
        lossesInARow_ = 0;
        gemsBefore_ = ui->userData.gem;
        stageGems_ = ui->tempGems;
        if (endAtFirstResult && stagesToFinish == 0) finish(kWon);
        return;
    }
    // currSection counts from 0, so index 1 is reported as section 2; 0 is printed when there is
    // no game manager.
    say("stage " + std::to_string(stage) + " lost in section " +
        std::to_string(gm ? gm->currSection + 1 : 0));
    ++losses_;
    // One loss ends the run only when no number of stages was asked for. Otherwise play goes on
    // until the twentieth loss in a row; a win or a skip sets that count back to 0.
    if (endAtFirstResult && stagesToFinish == 0) return finish(kLost);
    if (++lossesInARow_ >= kMaxLossesInARow) finish(kLost);
}

// A branch that presses nothing leaves step_ at Idle, so the same screen is looked at again on the
// next update.
void AutoplayPilot::decide() {
    UIManager* ui = UIManager::Instance.get();
    using Enums::UISTATE;
    switch (ui->CURRSTATE) {
        case UISTATE::MAINMENU: {
            const GameManager* gm = GameManager::Instance();
            // The section list must not be judged while the stage is loading, because an empty one
            // ends the run.
            if (!gm || gm->loadingStage()) return;
            if (gm->sections.empty()) {
                say("stage " + std::to_string(gm->currStage) +
                    " cannot be played: it builds no section");
                return finish(kNothingToPlay);
            }
            if (skipOnMenu_) {
                // Cleared before the attempt, so the offer is tried once and its absence does not
                // hold up play.
                skipOnMenu_ = false;
                const ::UIGameplay* overlay = ui->uiGameplay.get();
                if (overlay && pressable(overlay->skipLevel)) {
                    skipping_ = true;
                    press(overlay->skipLevel);
                    return;
                }
                say("skip not offered: playing on");
            }
            // Comes before the tap that leaves the menu: a shop decision left at the front of the
            // plan would hold back the throw decisions behind it.
            if (goShopping()) return;
            // A tap on the stage, away from every button, starts play.
            const glm::vec2 size = engine::screenSize();
            for (float y : {0.45f, 0.55f, 0.35f, 0.65f}) {
                const glm::vec2 p{size.x * 0.5f, size.y * y};
                // A height where the raycast finds a widget is passed over, so the tap does not
                // land on a button. If all four are covered, they are tried again on the next
                // update.
                if (engine::EventSystem::raycast(p)) continue;
                input->press(p);
                step_ = Step::Pressing;
                return;
            }
            break;
        }
        case UISTATE::GAMEPLAY:
            decideThrow();
            break;
        case UISTATE::LOSE:
            decideLose();
            break;
        case UISTATE::WIN:
            decideWin();
            break;
        case UISTATE::SHOP:
            decideShop();
            break;
        case UISTATE::PAUSE:
            // The pilot pauses only to resume.
            if (press(engine::Ref<engine::Button>(findButton(ui->UIPause.get(), "Resume")))) return;
            break;
        default:
            break;
    }
}

void AutoplayPilot::decideThrow() {
    UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::Instance();
    const NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!ui->isGame || !thrower || gm->isRewind) return;
    const engine::GameObject* ball = thrower->bullet.get();
    const bool inHand = ball && ball->parent() == thrower->handle.get();
    // Every readiness check comes before the plan is read, because taking a decision removes it:
    // an update with the ball still in flight must not use one up.
    if (!inHand || !thrower->canShoot || gm->IsBallFlying || thrower->throwAnimation) return;
    if (plan.takePause()) {
        ::UIGameplay* overlay = ui->uiGameplay.get();
        engine::GameObject* pause = overlay ? overlay->pauseButton.get() : nullptr;
        if (press(engine::Ref<engine::Button>(pause ? pause->getComponent<engine::Button>()
                                                    : nullptr)))
            return;
        say("pause not offered: playing on");
    }
    bool hit = true;
    if (const auto d = plan.take(AutoplayPlan::Point::Throw)) hit = *d == "hit";
    std::optional<glm::vec2> p = aim ? aim(hit) : std::nullopt;
    if (!p) {
        // The first 89 tries without an aim just wait; the ninetieth throws from the middle of the
        // width at 0.4 of the height, such as (500, 800) on a 1000 by 2000 screen.
        if (++noAimFrames_ < kNoAimFrames) return;
        p = glm::vec2(engine::screenSize()) * glm::vec2(0.5f, 0.4f);
    }
    noAimFrames_ = 0;
    pointer_ = *p;
    input->press(pointer_);
    step_ = Step::Holding;
    frames_ = 0;
}

void AutoplayPilot::decideLose() {
    UIManager* ui = UIManager::Instance.get();
    ::UILose* lose = ui->uiLose.get();
    if (!lose) return;
    // The decision is used up here even if its button turns out not to be offered.
    const std::string choice = plan.take(AutoplayPlan::Point::Lose).value_or("restart");
    if (choice == "rewind" && pressable(lose->rewind)) {
        press(lose->rewind);
        return;
    }
    if (choice == "skip" && pressable(lose->skipLevel)) {
        skipping_ = true;
        press(lose->skipLevel);
        return;
    }
    // The skip is offered on the overlay, over the main menu, once the stage restarts.
    if (choice == "skip") {
        // skipping_ is left alone until decide has pressed the overlay's button, so an offer that
        // does not appear is not reported as a skip.
        skipOnMenu_ = true;
        press(lose->restart);
        return;
    }
    if (choice != "restart") say(choice + " not offered: restart");
    press(lose->restart);
}

void AutoplayPilot::decideWin() {
    UIManager* ui = UIManager::Instance.get();
    ::UIWin* win = ui->uiWin.get();
    if (!win) return;
    const std::string choice = plan.take(AutoplayPlan::Point::Win).value_or("claim");
    if (choice == "claim-ad") {
        for (const auto& b : {win->doubleGemAds, win->tripleGemAds})
            if (pressable(b)) {
                press(b);
                return;
            }
        say("claim-ad not offered: claim");
    }
    press(pressable(win->claimButton) ? win->claimButton : win->nextButton);
}

void AutoplayPilot::drag(glm::vec2 from, glm::vec2 to) {
    dragFrom_ = from;
    dragTo_ = to;
    input->press(from);
    frames_ = 0;
    step_ = Step::Dragging;
}

// Tests that the button is on screen but not interactable(), so callers that need that ask
// pressable first. True means only that the pointer went down; a later update lifts it. On false
// step_ is unchanged, so the caller may try something else.
bool AutoplayPilot::press(const engine::Ref<engine::Button>& button) {
    const engine::Button* b = button.get();
    if (!b || !b->gameObject().activeInHierarchy()) return false;
    const auto* rect = b->gameObject().getComponent<engine::RectTransform>();
    if (!rect) return false;
    const engine::UiRect r = rect->screenRect();
    input->press((r.min + r.max) * 0.5f);
    step_ = Step::Pressing;
    return true;
}

/*
 * Runs the lose screen and its three ways out: restart, rewind and skip. UIManager::LoseGame calls
 * SetQuotes before the screen shows, and that decides what is on offer. Restart leaves at once,
 * while Rewind and SkipLevel first need a rewarded advert and go on in its callbacks. The ways out
 * end in a UIManager transition that animates this screen away, and share canDoRewind and
 * loseStreak with UIManager.
 */
#include "ui/ui_lose.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/sdk/analytics.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "services/ads_manager.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_manager.h"
#include "ui/ui_refs.h"

GLIMMET_REGISTER_COMPONENT(UILose, "UILose");

namespace {

bool advertReady() {
    AdsManager* adverts = ads();
    return adverts && adverts->IsRewardedVideoReady();
}

}  // namespace

void UILose::readFields(engine::FieldReader& r) {
    r("restartQuotes", restartQuotes);
    r("restart", restart);
    r("rewind", rewind);
    r("skipLevel", skipLevel);
    r("loseText", loseText);
    r("anim", anim);
}

void UILose::Init() {
    const engine::Ref<UILose> self(this);
    // Takes the method as a member pointer, so one lambda serves all three buttons. The click
    // handler copies self and op because both locals are gone by the time of a press.
    auto wire = [&self](const engine::Ref<engine::Button>& button, void (UILose::*op)()) {
        if (engine::Button* b = button.get())
            b->onClick.add([self, op] {
                if (UILose* l = self.get()) (l->*op)();
            });
    };
    wire(restart, &UILose::Restart);
    wire(rewind, &UILose::Rewind);
    wire(skipLevel, &UILose::SkipLevel);
}

void UILose::SetQuotes() {
    // An empty list leaves the label's text alone and draws no index.
    if (!restartQuotes.empty())
        if (engine::Text* t = loseText.get())
            t->setText(restartQuotes[size_t(engine::Random::range(0, int(restartQuotes.size())))]);
    // Both offers start hidden, so nothing shown for an earlier loss carries over.
    setShown(skipLevel, false);
    setShown(rewind, false);
    if (!advertReady()) return;
    const UIManager* ui = UIManager::Instance.get();
    // canDoRewind is cleared by Rewind and set again by StartGame and by the MAINMENU and WIN
    // states, so a second loss after a rewind brings no second offer.
    if (ui && ui->canDoRewind) setShown(rewind, true);
    // The skip is offered on the gameplay overlay once the player is back on the main menu.
}

void UILose::applyOverlaySkipRule() {
    UIManager* ui = UIManager::Instance.get();
    ::UIGameplay* overlay = ui ? ui->uiGameplay.get() : nullptr;
    engine::Button* skip = overlay ? overlay->skipLevel.get() : nullptr;
    if (!skip) return;
    skip->gameObject().setActive(false);
    // LoseGame has already counted the current loss: after the first one loseStreak is 1 and the
    // button stays hidden, after the second in a row it is 2 and the button can show.
    if (ui->loseStreak > 1 && advertReady()) skip->gameObject().setActive(true);
}

void UILose::Restart() {
    playSound(Enums::SFX::ACCEPT);
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // The transition reaches MAINMENU, which also clears isGame, only after a physics step.
    // Clearing it here covers that gap.
    ui->isGame = false;
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
    // The LOSE state has switched the overlay off, so this sets just the button's own flag, which
    // counts once MAINMENU turns the overlay on.
    applyOverlaySkipRule();
}

void UILose::Rewind() {
    playSound(Enums::SFX::ACCEPT);
    setShown(rewind, false);
    // The chance is spent by the press itself, before the advert is asked for, so a cancelled
    // video does not give it back.
    if (UIManager* ui = UIManager::Instance.get()) ui->canDoRewind = false;
    AdsManager* adverts = ads();
    if (!adverts || !adverts->IsRewardedVideoReady()) return;
    engine::Analytics::design("Click Watch Rewarded Ads Rewind");
    const engine::Ref<UILose> self(this);
    adverts->ShowRewardedVideo(
        [self] {
            if (self) self->OnSuccessRewind();
        },
        [self] {
            if (self) self->CancelRewind();
        });
}

void UILose::OnSuccessRewind() {
    UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::Instance();
    if (!ui || !gm) return;
    // With no balls there is no throw to take back, so the player goes to the main menu and the
    // stage is loaded again.
    if (gm->balls.empty()) {
        ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
        return;
    }
    playSound(Enums::SFX::REWIND);
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::GAMEPLAY, true);
    // LOSE switched the overlay off and the GAMEPLAY state does not switch it on, so it has to
    // happen here.
    if (engine::GameObject* overlay = ui->UIGameplay.get()) overlay->setActive(true);
    gm->Rewind();
    applyOverlaySkipRule();
}

// The lose screen stays up with the rewind button hidden; restart remains.
void UILose::CancelRewind() {
    engine::Analytics::design("Failed Watch Rewarded Ads Rewind");
}

void UILose::SkipLevel() {
    playSound(Enums::SFX::ACCEPT);
    setShown(skipLevel, false);
    AdsManager* adverts = ads();
    if (!adverts || !adverts->IsRewardedVideoReady()) return;
    engine::Analytics::design("Click Watch Rewarded Ads Skip Level");
    const engine::Ref<UILose> self(this);
    adverts->ShowRewardedVideo(
        [self] {
            if (self) self->OnSuccessSkipLevel();
        },
        [self] {
            if (self) self->CancelSkipLevel();
        });
}

void UILose::OnSuccessSkipLevel() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // The transition leaves for the win screen that WinGame brings up (a transition to play
    // would put the state back to GAMEPLAY under the win screen one step later).
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::WIN, true);
    if (engine::GameObject* overlay = ui->UIGameplay.get()) overlay->setActive(true);
    // Enters WIN at once, ahead of the transition started above. That one then finds the state
    // already set and only plays the exit and hides this screen.
    ui->WinGame();
    // Runs after WinGame has set loseStreak to 0, so the rule leaves the skip button hidden.
    applyOverlaySkipRule();
}

void UILose::CancelSkipLevel() {
    engine::Analytics::design("Failed Watch Rewarded Ads Skip Level");
}

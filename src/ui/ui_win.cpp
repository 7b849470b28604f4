/*
 * Runs one showing of the win screen, from the quote and the advert offer to the claim. SetQuotes
 * must come before each showing, since it clears the two flags that let Win and AfterCoin act
 * once. The gem count lives in UIManager's tempGems: Reward multiplies it there and then calls Win
 * itself, so the claim needs no further tap. Win leads to AfterCoin, through the gem animation's
 * event or directly, and AfterCoin pays out and leaves for the main menu.
 */
#include "ui/ui_win.h"

#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/sdk/analytics.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/animation_object_manager.h"
#include "play/game_services.h"
#include "services/ads_manager.h"
#include "stage/game_manager.h"
#include "ui/currency.h"
#include "ui/ui_manager.h"
#include "ui/ui_refs.h"

GLIMMET_REGISTER_COMPONENT(UIWin, "UIWin");
GLIMMET_ANIMATION_EVENT(UIWin, "AfterCoin", &UIWin::AfterCoin);

namespace {

bool shown(const engine::Ref<engine::Button>& button) {
    const engine::Button* b = button.get();
    return b && b->gameObject().activeSelf();
}

int stageGems() {
    const UIManager* ui = UIManager::Instance.get();
    return ui ? ui->tempGems : 0;
}

}  // namespace

void UIWin::readFields(engine::FieldReader& r) {
    r("winQuotes", winQuotes);
    r("dimmerColor", dimmerColor);
    r("extraColor", extraColor);
    r("extraDimmer", extraDimmer);
    r("dimmer", dimmer);
    r("claimButton", claimButton);
    r("nextButton", nextButton);
    r("winText", winText);
    r("totalGem", totalGem);
    r("anim", anim);
    r("doubleGemAds", doubleGemAds);
    r("tripleGemAds", tripleGemAds);
}

void UIWin::Init() {
    // The listeners hold a Ref rather than the bare pointer and look the screen up at each click,
    // so a click that finds the Ref empty does nothing.
    const engine::Ref<UIWin> self(this);
    auto wire = [&self](const engine::Ref<engine::Button>& button, void (UIWin::*op)()) {
        if (engine::Button* b = button.get())
            b->onClick.add([self, op] {
                if (UIWin* w = self.get()) (w->*op)();
            });
    };
    wire(claimButton, &UIWin::Win);
    wire(nextButton, &UIWin::Win);
    wire(doubleGemAds, &UIWin::ClickWatchAds);
    wire(tripleGemAds, &UIWin::ClickWatchAds);
}

void UIWin::SetQuotes() {
    claimed_ = false;
    coinsAdded_ = false;
    const int gems = stageGems();
    setShown(claimButton, gems > 0);
    setShown(nextButton, gems <= 0);
    if (!winQuotes.empty()) {
        // One index picks the quote and its colours. The colour lists may be shorter than
        // winQuotes; an index past their end leaves the images in the colour they have.
        const size_t i = size_t(engine::Random::range(0, int(winQuotes.size())));
        if (engine::Text* t = winText.get()) t->setText(winQuotes[i]);
        if (engine::Image* d = dimmer.get(); d && i < dimmerColor.size()) d->color = dimmerColor[i];
        if (i < extraColor.size())
            for (const auto& extra : extraDimmer)
                if (engine::Image* e = extra.get()) e->color = extraColor[i];
    }
    if (engine::Text* t = totalGem.get()) t->setText(std::to_string(gems) + "X CLAIM");
    checkAdActive();
}

void UIWin::checkAdActive() {
    isAdsClicked = false;
    // Both offers are hidden first, so at most one shows and offeredMultiplier has a single
    // answer.
    setShown(doubleGemAds, false);
    setShown(tripleGemAds, false);
    AdsManager* adverts = ads();
    if (adverts && adverts->IsRewardedVideoReady() && stageGems() > 0)
        setShown(isTripleCoinAds ? tripleGemAds : doubleGemAds, true);
}

int UIWin::offeredMultiplier() const {
    if (shown(tripleGemAds)) return 3;
    if (shown(doubleGemAds)) return 2;
    return 0;
}

void UIWin::ClickWatchAds() {
    playSound(Enums::SFX::ACCEPT);
    AdsManager* adverts = ads();
    // Asked again at the tap, because the advert that was ready when the button was shown may not
    // be ready now.
    if (!adverts || !adverts->IsRewardedVideoReady()) return;
    const int gems = stageGems();
    if (isTripleCoinAds)
        engine::Analytics::design("Click Watch Rewarded Ads Triple Gem", float(gems * 3));
    else
        engine::Analytics::design("Click Watch Rewarded Ads Double Gem", float(gems * 2));
    const engine::Ref<UIWin> self(this);
    adverts->ShowRewardedVideo(
        [self] {
            if (self) self->Reward();
        },
        [self] {
            if (self) self->CancelAds();
        });
}

void UIWin::Reward() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // Set before Win runs below, which reads it: without it, a granted double would count as a
    // refusal and turn the next offer into triple.
    isAdsClicked = true;
    const bool triple = isTripleCoinAds;
    if (triple) {
        // With 7 gems collected, a triple reward makes tempGems 21, and the label reads "21X
        // CLAIM".
        ui->tempGems *= 3;
        isTripleCoinAds = false;
    } else {
        ui->tempGems *= 2;
    }
    if (engine::Text* t = totalGem.get()) t->setText(std::to_string(ui->tempGems) + "X CLAIM");
    setShown(doubleGemAds, false);
    setShown(tripleGemAds, false);
    engine::Analytics::design(triple ? "Success Watch Rewarded Ads Triple Coin"
                                     : "Success Watch Rewarded Ads Double Coin",
                              float(ui->tempGems));
    Win();
}

void UIWin::CancelAds() {
    engine::Analytics::design("Failed Watch Rewarded Ads on Win");
}

void UIWin::Win() {
    // The first tap claims; taps while the gems fly (or the screen leaves) change nothing.
    if (claimed_) return;
    claimed_ = true;
    if (stageGems() <= 0)
        AfterCoin();
    else if (engine::Animator* a = anim.get())
        a->play("GemAnim");
    else
        AfterCoin();  // without the animation nothing would ever claim the gems
    playSound(Enums::SFX::ACCEPT);
    // Reached once per showing. A double offer left unused switches later showings to triple;
    // after a reward isAdsClicked is true, so the choice Reward left stands.
    if (!isAdsClicked && !isTripleCoinAds) isTripleCoinAds = true;
}

void UIWin::AfterCoin() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui || coinsAdded_) return;
    // Set before the payout, so that the animation event arriving after a direct call, or twice,
    // adds nothing more.
    coinsAdded_ = true;
    ui->AddGems();
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
    if (GameManager* gm = GameManager::Instance())
        if (engine::GameObject* current = gm->GetCurrentSection())
            Anim::AnimationObjectManager::Shrinked(*current, 0.3f, [] {});
    if (ui->uiCurrency) ui->uiCurrency->Play("ToSmall");
}

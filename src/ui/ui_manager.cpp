/*
 * Holds the current screen state and makes the changes that go with each switch: which screens are
 * on, the adverts, the shop camera and the saved level. Screens ask for a change through
 * UITransition, whose task plays the old screen's exit, calls SetUIState and hides that screen
 * later; StartGame, WinGame and LoseGame call SetUIState directly. Other classes reach userData,
 * isGame, canDoRewind and loseStreak through Instance. start loads userData, so code that needs
 * the saved values must run after it.
 */
#include "ui/ui_manager.h"

#include "assets/sound_manager.h"
#include "platform/anim/animator.h"
#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/resources/field_reader.h"
#include "platform/sdk/analytics.h"
#include "platform/storage/record_json.h"
#include "platform/widgets/button.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "play/rotator.h"
#include "services/ads_manager.h"
#include "services/sdk_controller.h"
#include "services/zorvik.h"
#include "shop/shop.h"
#include "stage/game_manager.h"
#include "ui/currency.h"
#include "ui/save_notice.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_leave_confirm.h"
#include "ui/ui_loading.h"
#include "ui/ui_lose.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_pause.h"
#include "ui/ui_refs.h"
#include "ui/ui_win.h"

GLIMMET_REGISTER_COMPONENT(UIManager, "UIManager");

void UIManager::readFields(engine::FieldReader& r) {
    r("canvas", canvas);
    r("UILoading", UILoading);
    r("uiLoading", uiLoading);
    r("cam", cam);
    r("duration", duration);
}

void UIManager::awake() {
    Instance = this;
}

void UIManager::start() {
    if (!cam) cam = engine::Camera::main();
    userData = UserData::Load();
    // Set after Load because the assignment above replaces the whole record, and a handler set
    // earlier would go with it.
    userData.onSaveFailed = [this](const std::string&) { ShowSaveNotice(); };
    // Hands out the address of the member, so userData is changed in place from here on.
    setCurrentUserData(&userData, this);
    ZORVIK::Log(engine::writeRecord(userData));
}

void UIManager::ShowSaveNotice() {
    if (SaveNotice* n = uiSaveNotice.get()) n->Show();
}

// Changes the record and the counter but does not save; AddGems does that after calling it.
void UIManager::SetGems(int gems) {
    userData.gem = gems;
    showGemsOnCounter();
}

void UIManager::showGemsOnCounter() {
    if (Currency* c = uiCurrency.get()) c->SetAmount(userData.gem);
}

void UIManager::SetSection(int level, int totalSection) {
    // The leading :: names the class, since inside UIManager the member UIGameplay, a game object,
    // hides it.
    if (::UIGameplay* g = uiGameplay.get()) g->SetSection(level, totalSection);
}

void UIManager::UpdateSection(int currSection) {
    if (::UIGameplay* g = uiGameplay.get()) g->UpdateSection(currSection);
}

namespace {

void moveCamera(engine::Camera& c, float size, float sizeSeconds, glm::vec3 position,
                glm::vec3 euler, float seconds) {
    engine::GameObject& go = c.gameObject();
    // Stops a move still under way, so two views do not pull at the camera together. It has to
    // come before the new tweens start, or it would end them too.
    engine::Tweens::kill(go);
    const engine::Ref<engine::Camera> ref(&c);
    // The tween runs on after this call, so both lambdas check that the camera is still there.
    engine::Tweens::to(
        c, [ref] { return ref ? ref->orthographicSize : 0.0f; },
        [ref](float v) {
            if (ref) ref->orthographicSize = v;
        },
        size, sizeSeconds);
    engine::Tweens::move(go, position, seconds);
    engine::Tweens::rotate(go, euler, seconds);
}

void showCrossPromotion(bool show) {
    if (SDKController* sdk = SDKController::Instance())
        show ? sdk->ShowCPVideo() : sdk->HideCPVideo();
}

}  // namespace

void UIManager::ShopView() {
    if (engine::Camera* c = cam.get())
        moveCamera(*c, shopViewSize, duration, shopViewPos, shopViewRot, duration);
}

void UIManager::PlayView() {
    // The size always takes 1 second here, while position and rotation take duration.
    if (engine::Camera* c = cam.get())
        moveCamera(*c, orthoSize, 1, PlayViewPos, PlayViewRot, duration);
}

void UIManager::CheckingLevelMax() {
    // The level wraps on reaching maxLevel: with maxLevel 50, 49 stays and 50 becomes 1. A level
    // of 0 also becomes 1. maxLevel must not be 0.
    if (userData.level % maxLevel == 0) userData.level = 1;
}

void UIManager::sendProgression(const char* status) {
    GameManager* gm = GameManager::Instance();
    const int level = gm ? gm->currStage : 0;
    const int section = gm ? gm->currSection : 0;
    using P = engine::Analytics::Progression;
    const std::string_view s = status;
    // A status other than "start" and "complete" is reported as a fail. Without a GameManager,
    // stage and section go out as 0.
    engine::Analytics::progression(s == "start"      ? P::Start
                                   : s == "complete" ? P::Complete
                                                     : P::Fail,
                                   std::to_string(level), section);
}

// The state changes at once, but isGame follows only when Waitasec ends, a tenth of a second later
// at the earliest.
void UIManager::StartGame() {
    SetUIState(Enums::UISTATE::GAMEPLAY, true);
    engine::startTask(*this, Waitasec());
    canDoRewind = true;
    sendProgression("start");
}

engine::Task UIManager::Waitasec() {
    co_await engine::waitSeconds(0.1f);
    // A tap right after the main menu came up may come while the first section still grows
    // (its colliders off): the end of that growth gives play, not this wait.
    const GameManager* gm = GameManager::Instance();
    if (gm && gm->changingSection()) co_return;
    isGame = true;
}

void UIManager::WinGame() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(Enums::SFX::WINSTAGE);
    showGemsOnCounter();
    if (::UIWin* w = uiWin.get()) w->SetQuotes();
    // Ends the run of losses, which also withdraws the skip offer tied to it.
    loseStreak = 0;
    SetUIState(Enums::UISTATE::WIN, true);
    // Reports the stage from currStage; userData.level has already been raised by the WIN state.
    sendProgression("complete");
}

void UIManager::LoseGame() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(Enums::SFX::LOSE);
    isGame = false;
    isRecord = false;
    // The quote and the offers are set before the LOSE state brings the screen up.
    if (::UILose* l = uiLose.get()) l->SetQuotes();
    ++loseStreak;
    SetUIState(Enums::UISTATE::LOSE, true);
    sendProgression("fail");
}

void UIManager::AddGems() {
    // With 120 gems and tempGems 15 the record goes to 135. tempGems is not cleared here but on
    // reaching MAINMENU, so a second call before that would add the 15 again.
    SetGems(userData.gem + tempGems);
    showGemsOnCounter();
    userData.Save();
}

void UIManager::setTurntable(bool on) {
    if (GameManager* gm = GameManager::Instance())
        if (Rotator* r = gm->rotatorGlimmet.get()) r->EnableRotator(on);
}

void UIManager::SetUIState(Enums::UISTATE NEXTSTATE, bool isLoadStage) {
    using Enums::UISTATE;
    // Entering a state has effects that must not happen twice, such as raising the level in WIN.
    // Callers also rely on this when a delayed transition asks for a state that was already set
    // directly.
    if (NEXTSTATE == CURRSTATE) return;
    CURRSTATE = NEXTSTATE;
    AdsManager* adverts = ads();
    switch (NEXTSTATE) {
        case UISTATE::MAINMENU:
            engine::Time::setTimeScale(1);
            setActive(shopBack, false);
            if (GameManager* gm = GameManager::Instance()) setActive(gm->environment, true);
            // MAINMENU is the one state that reads isLoadStage. The level is wrapped first, so
            // LoadStage does not get a level that is due to wrap.
            if (isLoadStage) {
                CheckingLevelMax();
                if (GameManager* gm = GameManager::Instance())
                    engine::startTask(*this, gm->LoadStage(userData.level));
            }
            showGemsOnCounter();
            tempGems = 0;
            setActive(UIMainMenu, true);
            setActive(UITutorial, true);
            setActive(UIGameplay, true);
            setActive(UICurrency, true);
            isGame = false;
            if (::UIGameplay* g = uiGameplay.get()) g->EnablePauseButton(false);
            setTurntable(false);
            canDoRewind = true;
            showCrossPromotion(true);
            if (adverts) adverts->ShowBanner();
            break;
        // Neither switches the overlay on nor sets isGame; that is left to the callers, such as
        // StartGame with its wait.
        case UISTATE::GAMEPLAY:
            engine::Time::setTimeScale(1);
            setActive(UICurrency, true);
            if (::UIGameplay* g = uiGameplay.get()) g->EnablePauseButton(true);
            showCrossPromotion(false);
            break;
        case UISTATE::WIN:
            engine::Time::setTimeScale(1);
            setActive(UIWin, true);
            setActive(UIGameplay, false);
            userData.level += 1;
            // Wrapped before the prefetch and the save, so both get the stage that will really
            // come next.
            CheckingLevelMax();
            // The next stage is built on the way back to the main menu: its templates are read
            // and its instances built behind this screen meanwhile.
            if (GameManager* gm = GameManager::Instance())
                engine::startTask(*gm, gm->PrefetchStage(userData.level));
            userData.Save();
            isGame = false;
            if (Currency* c = uiCurrency.get()) c->Play("ToBig");
            canDoRewind = true;
            if (adverts) adverts->ShowInterstitial();
            showCrossPromotion(false);
            break;
        case UISTATE::LOSE:
            engine::Time::setTimeScale(1);
            setActive(UICurrency, false);
            setActive(UILose, true);
            setActive(UIGameplay, false);
            isGame = false;
            if (adverts) adverts->ShowInterstitial();
            showCrossPromotion(false);
            break;
        case UISTATE::LEAVECONFIRM:
            engine::Time::setTimeScale(1);
            setActive(UILeave, true);
            setActive(UIGameplay, false);
            setActive(UICurrency, false);
            showCrossPromotion(false);
            break;
        // MAINMENU puts back shopBack, the environment, the turntable and the banner. The camera
        // is not among them: returning it takes a call to PlayView.
        case UISTATE::SHOP:
            engine::Time::setTimeScale(1);
            setActive(shopBack, true);
            // The shop camera looks back at the player across the stage: it goes meanwhile.
            if (GameManager* gm = GameManager::Instance()) setActive(gm->environment, false);
            setActive(UIGameplay, false);
            setActive(UIShop, true);
            ShopView();
            setTurntable(true);
            if (Currency* c = uiCurrency.get()) c->ToPosition(true);
            showCrossPromotion(false);
            if (adverts) adverts->HideBanner();
            break;
        case UISTATE::PAUSE:
            setActive(UIPause, true);
            engine::Time::setTimeScale(1);
            // Play is marked as stopped by this flag; the time scale is set to 1 and the overlay
            // stays on.
            isGame = false;
            showCrossPromotion(false);
            break;
        default:
            break;
    }
}

// Returns before the state has changed, so the caller's next lines still run in the old state.
void UIManager::UITransition(engine::Animator* clip, std::string s, Enums::UISTATE setState,
                             bool isLoadStage) {
    engine::startTask(*this, _UITransition(clip, std::move(s), setState, isLoadStage));
}

// The parameters are taken by value so they live on in the task across its waits. clip is a Ref
// and is looked up again after each wait, as the animator may be gone by then.
engine::Task UIManager::_UITransition(engine::Ref<engine::Animator> clip, std::string s,
                                      Enums::UISTATE setState, bool isLoadStage) {
    const bool hasClip = bool(clip);
    co_await engine::nextPhysicsStep();
    if (engine::Animator* a = clip.get()) a->play(s);
    SetUIState(setState, isLoadStage);
    // Leaves the exit animation half a second before its object is switched off; a longer one
    // would be cut short.
    co_await engine::waitSeconds(0.5f);
    if (hasClip)
        if (engine::Animator* a = clip.get()) a->gameObject().setActive(false);
    co_await engine::nextPhysicsStep();
}

void UIManager::update() {
    if (engine::Input::backPressed()) backKey();
    using Enums::UISTATE;
    // Only a tap beside the widgets, with nothing selected, starts play, so pressing a menu button
    // does not.
    if (engine::Input::pointerPressed() && !engine::EventSystem::isPointerOverUI() &&
        !engine::EventSystem::hasSelection() && CURRSTATE == UISTATE::MAINMENU) {
        UITransition(uiMainMenu ? uiMainMenu->anim.get() : nullptr, "Exit", UISTATE::GAMEPLAY,
                     true);
        // Sets GAMEPLAY at once, so a further tap no longer passes the test above. The transition
        // then finds the state in place and just animates the menu out and hides it.
        StartGame();
    }
}

void UIManager::backKey() {
    using Enums::UISTATE;
    SoundManager* sound = SoundManager::Instance.get();
    auto decline = [sound] {
        if (sound) sound->PlaySound(Enums::SFX::DECLINE);
    };
    auto leave = [&](engine::Animator* anim, UISTATE to) {
        UITransition(anim, "Exit", to, true);
        decline();
    };
    switch (CURRSTATE) {
        case UISTATE::MAINMENU:
            leave(uiMainMenu ? uiMainMenu->anim.get() : nullptr, UISTATE::LEAVECONFIRM);
            break;
        case UISTATE::GAMEPLAY:
            // During a recording or a rewind the back key does nothing, not even the sound.
            if (!isRecord && !isRewind) {
                if (::UIGameplay* g = uiGameplay.get()) g->PauseGame();
                decline();
            }
            break;
        case UISTATE::WIN:
            leave(uiWin ? uiWin->anim.get() : nullptr, UISTATE::MAINMENU);
            break;
        case UISTATE::LOSE:
            leave(uiLose ? uiLose->anim.get() : nullptr, UISTATE::MAINMENU);
            break;
        case UISTATE::LEAVECONFIRM:
            leave(uiLeaveConfirm ? uiLeaveConfirm->anim.get() : nullptr, UISTATE::MAINMENU);
            break;
        // The shop and the pause screen close through their own methods, without the decline sound
        // from here.
        case UISTATE::SHOP:
            if (Shop* s = uiShop.get()) s->Back();
            break;
        case UISTATE::PAUSE:
            if (::UIPause* p = uiPause.get()) p->Resume();
            break;
        default:
            break;
    }
}

void UIManager::onApplicationPause(bool pause) {
    // Only going to the background acts; coming back does not resume by itself. PauseGame still
    // makes its own checks, so the pause screen opens only when the thrower can shoot.
    if (pause && CURRSTATE == Enums::UISTATE::GAMEPLAY && !isRecord && !isRewind)
        if (::UIGameplay* g = uiGameplay.get()) g->PauseGame();
}

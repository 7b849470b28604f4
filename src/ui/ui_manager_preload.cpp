// The screen controller's part of the start-up sequence: loading the screens, the hand-over
// to the main menu.
#include "assets/sound_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "services/ads_manager.h"
#include "services/cp_video.h"
#include "services/local_notification_manager.h"
#include "services/sdk_controller.h"
#include "services/zorvik.h"
#include "shop/shop.h"
#include "stage/game_manager.h"
#include "ui/currency.h"
#include "ui/overlay_parts.h"
#include "ui/save_notice.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_leave_confirm.h"
#include "ui/ui_loading.h"
#include "ui/ui_lose.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"
#include "ui/ui_pause.h"
#include "ui/ui_win.h"

namespace {

constexpr const char* kBackdropPath = "Prefabs/Props/BackgroundPlayer";

// Stores the created screen in its field, takes its component and hides it.
template <class C>
std::function<void(engine::GameObject*)> takeScreen(engine::Ref<engine::GameObject>& object,
                                                    engine::Ref<C>& component) {
    return [&object, &component](engine::GameObject* go) {
        object = go;
        if (!go) return;
        component = go->getComponent<C>();
        go->setActive(false);
    };
}

}  // namespace

engine::Task UIManager::Load(std::string path, std::function<void(engine::GameObject*)> act,
                             engine::Ref<engine::GameObject> parent) {
    auto request = engine::Resources::loadAsync<engine::Template>(path);
    while (!request.isDone()) co_await engine::nextPhysicsStep();
    engine::GameObject* instance = nullptr;
    if (const auto& tmpl = request.result()) {
        // The screen's tree is built in parts over the loading screen's frames, within the
        // share of a frame that building ahead may take; the frame that creates the instance
        // runs only its hooks.
        engine::FrameBudget& budget = engine::FrameBudget::buildingAhead();
        engine::PreparedInstance prepared;
        co_await engine::prepareOverFrames(*tmpl, budget, prepared);
        while (budget.spent()) co_await engine::nextFrame();
        instance = engine::instantiate(std::move(prepared), parent.get());
    } else {
        ZORVIK::LogError("Missing screen template \"" + path + "\"");
    }
    act(instance);
}

engine::Task UIManager::Preload() {
    const auto screen = [this](const char* name, std::function<void(engine::GameObject*)> act) {
        return Load(std::string(UI_PATH) + name, std::move(act), canvas);
    };
    auto addBar = [this](float value) {
        if (::UILoading* l = uiLoading.get()) l->AddBarAmount(value);
    };
    // The other screens' files are read and their templates decoded behind the loading screen
    // meanwhile; each is still taken one at a time below, in this order.
    for (const char* name : {"Tutorial", "Gameplay", "Win", "LeaveConfirm", "Lose", "Currency",
                             "Shop", "Pause", "SaveNotice"})
        engine::Resources::loadAsync<engine::Template>(std::string(UI_PATH) + name);
    // So is the backdrop's: its load below, synchronous, then finds it decoded.
    engine::Resources::loadAsync<engine::Template>(kBackdropPath);
    co_await screen("MainMenu", takeScreen(UIMainMenu, uiMainMenu));
    // The cross-promotion panel lives in the main menu.
    if (engine::GameObject* menu = UIMainMenu.get())
        if (SDKController* sdk = SDKController::Instance(); sdk && !sdk->cpVideo)
            sdk->cpVideo = menu->getComponentInChildren<CPVideo>(true);
    co_await screen("Tutorial", takeScreen(UITutorial, uiTutorial));
    co_await screen("Gameplay", takeScreen(UIGameplay, uiGameplay));
    co_await screen("Win", takeScreen(UIWin, uiWin));
    co_await screen("LeaveConfirm", takeScreen(UILeave, uiLeaveConfirm));
    co_await screen("Lose", takeScreen(UILose, uiLose));
    co_await screen("Currency", takeScreen(UICurrency, uiCurrency));
    co_await engine::nextPhysicsStep();
    // The saved stage's templates are read behind the loading screen too (the record is
    // loaded by now); the stage is built from them at the end of the start-up.
    if (GameManager* gm = GameManager::Instance())
        engine::startTask(*gm, gm->PrefetchStage(userData.level));
    addBar(0.2f);
    co_await screen("Shop", takeScreen(UIShop, uiShop));
    // Its tiles are built ahead in the frames that follow, so that Init only places them.
    if (uiShop) co_await Shop::PrepareTiles(uiShop);
    if (Shop* s = uiShop.get()) s->Init();
    co_await engine::nextPhysicsStep();
    addBar(0.2f);
    co_await screen("Pause", takeScreen(UIPause, uiPause));
    // Last of all, so that it draws over every screen.
    co_await screen("SaveNotice", takeScreen(UISaveNotice, uiSaveNotice));
    co_await engine::nextPhysicsStep();

    if (const auto backdrop = engine::Resources::load<engine::Template>(kBackdropPath)) {
        shopBack = engine::instantiate(*backdrop);
        if (engine::GameObject* b = shopBack.get()) b->setActive(false);
    }
    if (!cam) cam = engine::Camera::main();
    if (const engine::Camera* c = cam.get()) {
        orthoSize = c->orthographicSize;
        PlayViewPos = c->transform().position();
    }
    if (::UIMainMenu* m = uiMainMenu.get()) m->Init();
    if (::UIWin* w = uiWin.get()) w->Init();
    if (::UILose* l = uiLose.get()) l->Init();
    if (UILeaveConfirm* l = uiLeaveConfirm.get()) l->Init();
    if (GameManager* gm = GameManager::Instance()) {
        gm->ballStopped = [] {
            if (UIManager* ui = UIManager::Instance.get()) ui->LoseGame();
        };
    }
    co_await engine::nextPhysicsStep();
    addBar(0.2f);
    if (GameManager* gm = GameManager::Instance())
        if (AdsManager* a = gm->adsManager.get()) a->ShowBanner();
}

void UIManager::LoadingComplete() {
    if (::UILoading* l = uiLoading.get())
        if (engine::Animator* a = l->anim.get()) a->play("Exit");
    for (const auto* screen : {&UIMainMenu, &UITutorial, &UIGameplay, &UICurrency})
        if (engine::GameObject* go = screen->get()) go->setActive(true);
    showGemsOnCounter();
    CURRSTATE = Enums::UISTATE::MAINMENU;
    tempGems = 0;
    // A save that failed while the loading screen covered everything is told now.
    if (userData.saveFailed()) ShowSaveNotice();
    SDKController* sdk = SDKController::Instance();
    if (sdk) sdk->ShowCPVideo();
    LocalNotificationManager::Instance();
    if (sdk) sdk->LoginSocial();
}

#include "assets/load_manager.h"

#include "assets/resources_manager.h"
#include "assets/sound_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/process_memory.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/new_trajectory.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "ui/ui_loading.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(LoadManager, "LoadManager");

void LoadManager::start() {
    engine::startTask(*this, Init());
}

engine::Task LoadManager::Init() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) {
        ZORVIK::LogError("The start-up needs the screen controller (UIManager) in the scene");
        co_return;
    }
    co_await ui->Preload();
    co_await engine::nextPhysicsStep();
    if (ResourcesManager* r = ResourcesManager::Instance.get()) co_await r->Preload();
    if (::UILoading* l = ui->uiLoading.get()) l->AddBarAmount(0.2f);
    if (SoundManager* s = SoundManager::Instance.get()) co_await s->Preload();
    LoadItem();
    co_await engine::nextPhysicsStep();
    ui->CheckingLevelMax();
    if (GameManager* gm = GameManager::Instance()) co_await gm->LoadStage(ui->userData.level);
    if (::UILoading* l = ui->uiLoading.get()) l->MaxAmount();
    ui->LoadingComplete();
    // What the loads decoded and parsed only to build the screens and the stage is freed, in
    // the main menu's first frame rather than in the busy one that hands over to it.
    co_await engine::nextFrame();
    engine::returnFreeHeapMemory();
}

void LoadManager::LoadItem() {
    const UIManager* ui = UIManager::Instance.get();
    GameManager* gm = GameManager::Instance();
    NewTrajectory* thrower = gm ? gm->trajectoryPlayer.get() : nullptr;
    if (!ui || !thrower) return;
    const std::string path = "Prefabs/Player/Balls/" + ui->userData.ball;
    // A saved ball whose template is gone keeps the scene's ball, so there is still one to throw.
    if (auto ball = engine::Resources::load<engine::Template>(path))
        thrower->bulletTemplate = std::move(ball);
    else
        ZORVIK::LogError("Missing ball template \"" + path + "\"; throwing the default ball");
}

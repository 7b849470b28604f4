#include "ui/ui_manager.h"

#include "platform/anim/tweens.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/resources/field_reader.h"
#include "platform/storage/record_json.h"
#include "play/rotator.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"

GLIMMET_REGISTER_COMPONENT(UIManager, "UIManager");

void UIManager::readFields(engine::FieldReader& r) {
    r("uiGameplay", uiGameplay);
    r("cam", cam);
    r("duration", duration);
}

void UIManager::awake() {
    Instance = this;
}

void UIManager::start() {
    if (!cam) cam = engine::Camera::main();
    if (const engine::Camera* c = cam.get()) {
        PlayViewPos = c->transform().position();
        orthoSize = c->orthographicSize;
    }
    userData = UserData::Load();
    setCurrentUserData(&userData, this);
    ZORVIK::Log(engine::writeRecord(userData));
}

void UIManager::SetSection(int level, int totalSection) {
    if (UIGameplay* g = uiGameplay.get()) g->SetSection(level, totalSection);
}

void UIManager::UpdateSection(int currSection) {
    if (UIGameplay* g = uiGameplay.get()) g->UpdateSection(currSection);
}

namespace {

void moveCamera(engine::Camera& c, float size, float sizeSeconds, glm::vec3 position,
                glm::vec3 euler, float seconds) {
    engine::GameObject& go = c.gameObject();
    engine::Tweens::kill(go);
    const engine::Ref<engine::Camera> ref(&c);
    engine::Tweens::to(
        c, [ref] { return ref ? ref->orthographicSize : 0.0f; },
        [ref](float v) {
            if (ref) ref->orthographicSize = v;
        },
        size, sizeSeconds);
    engine::Tweens::move(go, position, seconds);
    engine::Tweens::rotate(go, euler, seconds);
}

}  // namespace

void UIManager::ShopView() {
    if (engine::Camera* c = cam.get())
        moveCamera(*c, 3, duration, shopViewPos, shopViewRot, duration);
}

void UIManager::PlayView() {
    if (engine::Camera* c = cam.get())
        moveCamera(*c, orthoSize, 1, PlayViewPos, PlayViewRot, duration);
}

void UIManager::CheckingLevelMax() {
    if (userData.level % maxLevel == 0) userData.level = 1;
}

void UIManager::StartGame() {
    SetUIState(Enums::UISTATE::GAMEPLAY, true);
    engine::startTask(*this, Waitasec());
    canDoRewind = true;
}

engine::Task UIManager::Waitasec() {
    co_await engine::waitSeconds(0.1f);
    isGame = true;
}

void UIManager::WinGame() {
    loseStreak = 0;
    SetUIState(Enums::UISTATE::WIN, true);
}

void UIManager::LoseGame() {
    isGame = false;
    isRecord = false;
    ++loseStreak;
    SetUIState(Enums::UISTATE::LOSE, true);
}

void UIManager::setTurntable(bool on) {
    if (GameManager* gm = GameManager::Instance())
        if (Rotator* r = gm->rotatorGlimmet.get()) r->EnableRotator(on);
}

void UIManager::SetUIState(Enums::UISTATE NEXTSTATE, bool isLoadStage) {
    using Enums::UISTATE;
    if (NEXTSTATE == CURRSTATE) return;
    CURRSTATE = NEXTSTATE;
    switch (NEXTSTATE) {
        case UISTATE::MAINMENU:
            engine::Time::setTimeScale(1);
            if (isLoadStage) {
                CheckingLevelMax();
                if (GameManager* gm = GameManager::Instance())
                    engine::startTask(*this, gm->LoadStage(userData.level));
            }
            tempGems = 0;
            isGame = false;
            setTurntable(false);
            canDoRewind = true;
            break;
        case UISTATE::GAMEPLAY:
            engine::Time::setTimeScale(1);
            break;
        case UISTATE::WIN:
            engine::Time::setTimeScale(1);
            userData.level += 1;
            CheckingLevelMax();
            userData.Save();
            isGame = false;
            canDoRewind = true;
            break;
        case UISTATE::LOSE:
            engine::Time::setTimeScale(1);
            isGame = false;
            break;
        case UISTATE::LEAVECONFIRM:
            engine::Time::setTimeScale(1);
            break;
        case UISTATE::SHOP:
            engine::Time::setTimeScale(1);
            ShopView();
            setTurntable(true);
            break;
        case UISTATE::PAUSE:
            engine::Time::setTimeScale(1);
            isGame = false;
            break;
        default:
            break;
    }
}

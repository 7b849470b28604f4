#include "ui/ui_manager.h"

#include "platform/core/time.h"
#include "platform/resources/field_reader.h"
#include "platform/storage/record_json.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"

GLIMMET_REGISTER_COMPONENT(UIManager, "UIManager");

void UIManager::readFields(engine::FieldReader& r) {
    r("uiGameplay", uiGameplay);
}

void UIManager::awake() {
    Instance = this;
}

void UIManager::start() {
    userData = UserData::Load();
    setCurrentUserData(&userData);
    ZORVIK::Log(engine::writeRecord(userData));
}

void UIManager::onDestroy() {
    if (currentUserData() == &userData) setCurrentUserData(nullptr);
    if (Instance == this) Instance = nullptr;
}

void UIManager::SetSection(int level, int totalSection) {
    if (UIGameplay* g = uiGameplay.get()) g->SetSection(level, totalSection);
}

void UIManager::UpdateSection(int currSection) {
    if (UIGameplay* g = uiGameplay.get()) g->UpdateSection(currSection);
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
        case UISTATE::SHOP:
            engine::Time::setTimeScale(1);
            break;
        case UISTATE::PAUSE:
            engine::Time::setTimeScale(1);
            isGame = false;
            break;
        default:
            break;
    }
}

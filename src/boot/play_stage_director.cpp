#include "boot/play_stage_director.h"

#include <filesystem>
#include <iostream>

#include "assets/sound_manager.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/resources/data_files.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

void PlayStageDirector::start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->ballStopped = [] {
        if (UIManager* ui = UIManager::Instance.get()) ui->LoseGame();
    };
    engine::startTask(*this, begin());
}

engine::Task PlayStageDirector::begin() {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        co_await sound->Preload();
        if (UIManager* ui = UIManager::Instance.get()) sound->MuteSound(ui->userData.sound);
    }
    if (stage <= 0) {
        UIManager* ui = UIManager::Instance.get();
        if (ui) ui->CheckingLevelMax();
        stage = ui ? ui->userData.level : 1;
    }
    co_await playStage(stage);
}

engine::Task PlayStageDirector::playStage(int level) {
    GameManager* gm = GameManager::Instance();
    UIManager* ui = UIManager::Instance.get();
    if (!gm || !ui) co_return;
    const auto file = engine::DataFiles::root() / "Map/default" / (std::to_string(level) + ".txt");
    if (!std::filesystem::exists(file)) {
        std::cout << "stage " << level << " does not exist (no " << file.string() << ")"
                  << std::endl;
        end(kNoSuchStage);
        co_return;
    }
    co_await gm->LoadStage(level);
    if (gm->sections.empty()) {
        // The reason (an unreadable file, templates that do not load) is in the error lines.
        std::cout << "stage " << level << " cannot be played: it builds no section" << std::endl;
        end(kNothingToPlay);
        co_return;
    }
    ui->userData.level = level;
    ui->SetUIState(Enums::UISTATE::MAINMENU, false);
    ui->StartGame();
    waitingForResult_ = true;
}

void PlayStageDirector::end(int code) {
    if (hasResult_) return;
    hasResult_ = true;
    exitCode_ = code;
    if (exitOnResult) engine::Application::quit();
}

void PlayStageDirector::update() {
    UIManager* ui = UIManager::Instance.get();
    if (!waitingForResult_ || !ui) return;
    // S looks at the player in the shop view (the turntable can be dragged) and back.
    if (engine::Input::keyPressed("S")) {
        if (ui->CURRSTATE == Enums::UISTATE::GAMEPLAY) {
            ui->isGame = false;
            ui->SetUIState(Enums::UISTATE::SHOP, false);
        } else if (ui->CURRSTATE == Enums::UISTATE::SHOP) {
            ui->PlayView();
            waitingForResult_ = false;
            if (GameManager* gm = GameManager::Instance())
                engine::startTask(*this, playStage(gm->currStage));
            return;
        }
    }
    if (ui->CURRSTATE == Enums::UISTATE::WIN)
        report(true);
    else if (ui->CURRSTATE == Enums::UISTATE::LOSE)
        report(false);
}

void PlayStageDirector::report(bool won) {
    GameManager* gm = GameManager::Instance();
    waitingForResult_ = false;
    const int level = gm ? gm->currStage : stage;
    if (won) {
        ++wins_;
        std::cout << "stage " << level << " won" << std::endl;
    } else {
        ++losses_;
        std::cout << "stage " << level << " lost in section " << (gm ? gm->currSection + 1 : 0)
                  << std::endl;
    }
    end(won ? kWon : kLost);
    if (exitOnResult) return;
    if (!won) {
        engine::startTask(*this, afterLoss(level));
        return;
    }
    // Without screens yet: straight on to the next stage that ships, or the same one again.
    int next = level;
    if (won) {
        next = level % 25 + 1;
        const auto file =
            engine::DataFiles::root() / "Map/default" / (std::to_string(next) + ".txt");
        if (!std::filesystem::exists(file)) next = 1;
    }
    engine::startTask(*this, playStage(next));
}

engine::Task PlayStageDirector::afterLoss(int level) {
    // Until the lose screen offers it: R within two seconds rewinds the lost throw once per
    // attempt, as the lose screen's rewind would; otherwise the stage starts again.
    for (float waited = 0; waited < 2.0f; waited += engine::Time::deltaTime()) {
        co_await engine::nextFrame();
        GameManager* gm = GameManager::Instance();
        UIManager* ui = UIManager::Instance.get();
        if (!engine::Input::keyPressed("R") || !gm || !ui || !ui->canDoRewind || gm->balls.empty())
            continue;
        ui->canDoRewind = false;
        if (SoundManager* sound = SoundManager::Instance.get())
            sound->PlaySound(Enums::SFX::REWIND);
        ui->SetUIState(Enums::UISTATE::GAMEPLAY, true);
        gm->Rewind();
        std::cout << "rewind" << std::endl;
        waitingForResult_ = true;
        co_return;
    }
    co_await playStage(level);
}

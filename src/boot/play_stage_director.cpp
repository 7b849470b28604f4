/*
 * Runs attempts one after another. start() launches begin(), which prepares the sounds and the
 * stage number and goes on to playStage(); update() then watches the screen state for a win or
 * loss, and report() prints it and either quits or starts playStage() again. waitingForResult_
 * ties them together: playStage() sets it last and report() clears it, so update() does nothing
 * during a load and reports each attempt once.
 */
#include "boot/play_stage_director.h"

#include <filesystem>
#include <iostream>

#include "assets/sound_manager.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/resources/data_files.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"

void PlayStageDirector::start() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Makes a stopped ball count as a loss; the UI manager is looked up at the time of the call.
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
    // Zero or a negative number means the saved stage, which is read after CheckingLevelMax() has
    // run.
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
    // Stage 3 needs "Map/default/3.txt". Without the file the task ends with waitingForResult_
    // still false, so no further attempt starts.
    if (!std::filesystem::exists(file)) {
        std::cout << "stage " << level << " does not exist (no " << file.string() << ")"
                  << std::endl;
        if (exitOnResult) {
            exitCode_ = 2;
            engine::Application::quit();
        }
        co_return;
    }
    co_await gm->LoadStage(level);
    // After an earlier attempt the state is still WIN or LOSE. It has to be replaced before
    // waitingForResult_ is set, or update() would report the old result again.
    ui->CURRSTATE = Enums::UISTATE::MAINMENU;
    ui->StartGame();
    waitingForResult_ = true;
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
            ui->StartGame();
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
    // The stage number comes from the game manager when there is one, since `stage` keeps the
    // number of the first attempt.
    const int level = gm ? gm->currStage : stage;
    if (won) {
        ++wins_;
        std::cout << "stage " << level << " won" << std::endl;
    } else {
        ++losses_;
        // currSection counts from 0, so a loss in the first section is printed as section 1.
        std::cout << "stage " << level << " lost in section " << (gm ? gm->currSection + 1 : 0)
                  << std::endl;
    }
    if (exitOnResult) {
        exitCode_ = won ? 0 : 1;
        engine::Application::quit();
        return;
    }
    // Without screens yet: straight on to the next stage that ships, or the same one again.
    int next = level;
    if (won) {
        // Stage 7 leads to 8 and stage 25 back to 1; a next stage without a file also leads to 1.
        next = level % 25 + 1;
        const auto file =
            engine::DataFiles::root() / "Map/default" / (std::to_string(next) + ".txt");
        if (!std::filesystem::exists(file)) next = 1;
    }
    engine::startTask(*this, playStage(next));
}

/*
 * Gives stage tests a running engine whose content lives in a folder made for the test. SetUp
 * points the resource root, the data root and the log sink at this fixture, then builds the
 * manager object and runs a frame. A test writes its templates and stages first, calls load to
 * step frames until the task ends, and then looks at the scene or the collected log lines.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/anim/tween_module.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "stage/game_manager.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_manager.h"

// A scene with the stage controller, the screen controller and its overlay, over a content
// folder of the test's own (templates and stage files written by the test).
class StageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() /
              ("glimmet-stage-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "resources");
        std::filesystem::create_directories(dir / "data/Map/default");
        engine::Resources::setRoot(dir / "resources");
        engine::DataFiles::setRoot(dir / "data");
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            logLines.emplace_back(line);
            // Errors go into both lists, so logged finds them as well as loggedError.
            if (level == engine::LogLevel::Error) errorLines.emplace_back(line);
        });
        eng.addModule(std::make_unique<engine::PhysicsWorld>());
        eng.addModule(std::make_unique<engine::TweenModule>());
        engine::GameObject& managers = eng.scene().createObject("Managers");
        // The scene owns the components; these pointers are borrowed and hold only while the
        // "Managers" object lives.
        gm = &managers.addComponent<GameManager>();
        ui = &managers.addComponent<UIManager>();
        overlay = &managers.addComponent<UIGameplay>();
        ui->uiGameplay = overlay;
        ui->CURRSTATE = Enums::UISTATE::GAMEPLAY;
        // The overlay and the state are set before this first frame, so whatever runs in it
        // already sees them.
        eng.frame();
    }
    void TearDown() override {
        engine::setLogSink({});
        std::filesystem::remove_all(dir);
    }

    void writeTemplate(const std::string& path, const std::string& json) {
        // The path may contain folders: "Prefabs/A" becomes resources/Prefabs/A.json, with its
        // parent folder created first.
        const auto file = dir / "resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
        // Without this, a template rewritten within one test could still be served from the cache.
        engine::Resources::clearCache();
    }
    void writeStage(int n, const std::string& json) {
        std::ofstream(dir / "data/Map/default" / (std::to_string(n) + ".txt")) << json;
    }
    // Starts LoadStage and steps frames until it has finished (or the limit).
    void load(int level, int maxFrames = 200) {
        const engine::TaskHandle h = engine::startTask(*gm, gm->LoadStage(level));
        for (int i = 0; i < maxFrames && engine::isTaskRunning(h); ++i) eng.frame();
        // A fatal assertion leaves only this helper, so the calling test carries on after a
        // timeout.
        ASSERT_FALSE(engine::isTaskRunning(h)) << "LoadStage did not finish";
    }
    bool logged(const std::string& part) const { return anyHolds(logLines, part); }
    bool loggedError(const std::string& part) const { return anyHolds(errorLines, part); }
    static bool anyHolds(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared first and so destroyed last, after the log vectors. That is why TearDown drops the
    // sink, which would otherwise write to them while the engine shuts down.
    engine::Engine eng;
    std::filesystem::path dir;
    std::vector<std::string> logLines;
    std::vector<std::string> errorLines;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    UIGameplay* overlay = nullptr;
};

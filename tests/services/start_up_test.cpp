// What the services leave behind after a run: analytics events, the player profile and the
// achievement in files of their own; --set settings.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <nlohmann/json.hpp>

#include "boot/scene_settings.h"
#include "harness.h"
#include "services/sdk_controller.h"

namespace {

// Reads the whole file afresh at each call, so a caller can poll a file that is still growing. A
// file that does not exist yet gives an empty list; a line that is not JSON throws.
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(ServicesStartUpTest, AnAutoplayedStageLeavesItsStartAndCompletionInTheAnalyticsFile) {
    Harness::Options o;
    o.autoplay = true;
    o.playStage = 1;
    Harness h(o);
    ASSERT_TRUE(h.boot());
    const auto file = h.dataDir() / "analytics.jsonl";
    // The level is compared as the string "1", so an event that held the number 1 would not match.
    const auto has = [&](const char* status) {
        for (const auto& e : jsonLines(file))
            if (e["kind"] == "progression" && e["status"] == status && e["level"] == "1")
                return true;
        return false;
    };
    // Autoplay has up to 6000 frames to finish the stage. Completion is awaited first, and the
    // start is then looked up in the same file.
    ASSERT_TRUE(h.runUntil([&] { return has("complete"); }, 6000));
    EXPECT_TRUE(has("start"));
    for (const auto& e : jsonLines(file)) {
        EXPECT_TRUE(e.contains("time") && e["time"].is_string());
        EXPECT_TRUE(e.contains("score"));
    }
}

TEST(ServicesStartUpTest, SignInReportsTheAchievementInAFileOfItsOwn) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("glimmet-signin-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Both runs share one directory, and their order matters: the first begins with none and finds
    // no achievements, the second finds the one that the first reported. The harness lives inside
    // the loop body, so the first game is gone before the second boots.
    for (const char* expected : {"Error: no achievements found", "Got 1 achievements"}) {
        Harness::Options o;
        o.dataDir = dir;
        o.debugBuild = true;  // the log lines checked are debug-build lines
        Harness h(o);
        ASSERT_TRUE(h.boot());
        ASSERT_TRUE(h.reachMainMenu());
        // Sign-in, the achievements and the report each answer after the services' latency
        // (real time): frames go on, paced so that a fast build gives them that time.
        for (int frame = 0; frame < 3000 && !h.logged("Successfully reported achievement progress");
             ++frame) {
            h.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop above also ends when its 3000 frames run out, so the line is checked again
        // before the files are read.
        ASSERT_TRUE(h.logged("Successfully reported achievement progress"));
        EXPECT_TRUE(h.logged("Authenticated, checking achievements"));
        EXPECT_TRUE(h.logged(expected));
        nlohmann::json a;
        std::ifstream(dir / "achievements.json") >> a;
        EXPECT_EQ(a["Achievement01"]["percent_completed"], 100.0);
        EXPECT_TRUE(std::filesystem::exists(dir / "player.json"));
    }
    std::filesystem::remove_all(dir);
}

TEST(SceneSettingsTest, SettingsNeedTheShapeAComponentOfTheSceneAndAFieldItReads) {
    // The value may be empty, but the equals sign, the dot and a name on each side of the dot are
    // required, and a space in the component's name is refused.
    const std::pair<const char*, bool> shapes[] = {
        {"SDKController.crossPromotionServer=http://127.0.0.1:8080", true},
        {"SDKController.packageApp=", true},
        {"SDKController.crossPromotionServer", false},
        {"SDKController=x", false},
        {".field=x", false},
        {"SDKController.=x", false},
        {"SDK Controller.x=1", false},
    };
    for (const auto& [text, ok] : shapes) {
        SceneSetting s;
        std::string error;
        EXPECT_EQ(parseSceneSetting(text, s, error), ok) << text;
    }
    // The component sits on child B, not on the root, so the search has to go down the tree. It
    // holds no crossPromotionServer key beforehand: a field is accepted without being present in
    // the scene's JSON.
    nlohmann::json scene = {
        {"objects",
         {{{"name", "A"},
           {"children", {{{"name", "B"}, {"components", {{{"type", "SDKController"}}}}}}}}}}};
    std::string error;
    EXPECT_TRUE(
        applySceneSettings(scene, {{"SDKController", "crossPromotionServer", "http://x"}}, error))
        << error;
    EXPECT_EQ(scene["objects"][0]["children"][0]["components"][0]["crossPromotionServer"],
              "http://x");
    // Two different refusals: first a component that this scene lacks, then a component that is
    // there but has no such field. Each error names the culprit.
    EXPECT_FALSE(applySceneSettings(scene, {{"UIManager", "duration", "1"}}, error));
    EXPECT_NE(error.find("no component UIManager"), std::string::npos) << error;
    EXPECT_FALSE(applySceneSettings(scene, {{"SDKController", "nope", "1"}}, error));
    EXPECT_NE(error.find("has no setting nope"), std::string::npos) << error;
}

TEST(SceneSettingsTest, ABadSettingStopsTheBootAsAUsageError) {
    Harness::Options o;
    // The field is unknown while the component exists, so boot() itself must fail and the usage
    // error must name the field.
    o.settings = {{"SDKController", "noSuchField", "1"}};
    Harness h(o);
    EXPECT_FALSE(h.boot());
    EXPECT_NE(h.runtime().usageError().find("noSuchField"), std::string::npos);
}

}  // namespace

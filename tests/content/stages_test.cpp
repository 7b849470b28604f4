#include "autoplay/autoplay_pilot.h"
#include "boot/game_runtime.h"
#include "content_fixture.h"
#include "platform/core/time.h"
#include "play/catcher.h"
#include "scratch_content.h"
#include "stage/game_manager.h"
#include "stage/section.h"
#include "ui/ui_gameplay.h"
#include "ui/ui_manager.h"

// The shipped stages, built from their stage files, and the first three played to the end by
// the autoplayer in the proposed main scene.

namespace {

struct StageCase {
    int level;
    int sections;
    bool snowy;
};

class StagesTest : public ContentTest, public ::testing::WithParamInterface<StageCase> {
  protected:
    void SetUp() override {
        engine::GameObject& managers = eng.scene().createObject("Managers");
        gm = &managers.addComponent<GameManager>();
        auto& ui = managers.addComponent<UIManager>();
        ui.uiGameplay = &managers.addComponent<UIGameplay>();
        eng.frame();
    }
    GameManager* gm = nullptr;
};

TEST_P(StagesTest, BuildsItsSectionsEachWithACatcherPerBall) {
    const engine::TaskHandle h = engine::startTask(*gm, gm->LoadStage(GetParam().level));
    for (int i = 0; i < 300 && engine::isTaskRunning(h); ++i) eng.frame();
    ASSERT_FALSE(engine::isTaskRunning(h));
    EXPECT_TRUE(problems.empty()) << problemText();
    ASSERT_EQ(int(gm->sections.size()), GetParam().sections);
    bool snowy = false;
    for (const auto& s : gm->sections) {
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->gameObject().activeSelf()) << "hidden until it grows into view";
        EXPECT_EQ(int(s->gameObject().getComponentsInChildren<Catcher>(true).size()), s->maxBalls);
        EXPECT_EQ(s->gameObject().transform().position(), glm::vec3(0));
        snowy |= s->specialFX == Section::SpecialFX::SNOW;
    }
    EXPECT_EQ(snowy, GetParam().snowy);
    // Around the sections lies the stage's land, which stays while they grow and shrink.
    int lands = 0;
    for (engine::GameObject* o : gm->environment->children())
        if (!o->getComponent<Section>() && o->find("Land")) ++lands;
    EXPECT_EQ(lands, 1) << "the ground must continue around the sections";
    // The first section grows into view at the thrower's place.
    eng.runFrames(40);
    ASSERT_EQ(gm->currSection, 0);
    EXPECT_TRUE(gm->sections[0]->gameObject().activeInHierarchy());
    EXPECT_EQ(gm->sections[0]->gameObject().transform().localScale(), glm::vec3(1));
    EXPECT_TRUE(problems.empty()) << problemText();
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, StagesTest,
    ::testing::Values(StageCase{1, 1, false}, StageCase{2, 2, false}, StageCase{3, 2, false},
                      StageCase{4, 2, false}, StageCase{5, 3, false}, StageCase{6, 2, false},
                      StageCase{7, 3, false}, StageCase{8, 2, true}, StageCase{9, 3, false},
                      StageCase{10, 2, false}, StageCase{11, 3, false}, StageCase{12, 3, false},
                      StageCase{13, 3, true}, StageCase{14, 3, false}, StageCase{15, 4, false},
                      StageCase{16, 3, false}, StageCase{17, 4, false}, StageCase{18, 3, true},
                      StageCase{19, 4, true}, StageCase{20, 4, false}, StageCase{21, 4, false},
                      StageCase{22, 4, false}, StageCase{23, 4, true}, StageCase{24, 4, false},
                      StageCase{25, 4, true}),
    [](const ::testing::TestParamInfo<StageCase>& p) {
        return "Stage" + std::to_string(p.param.level);
    });

// The game run as `glimmet --headless --play-stage N --autoplay` over the proposed main scene.
class AutoplayTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { engine::setLogSink({}); }
    ScratchContent content;
    std::vector<std::string> errors;
};

TEST_P(AutoplayTest, TheAutoplayerWinsTheStage) {
    BootOptions options;
    options.headless = true;
    options.contentDir = content.root();
    options.dataDir = content.saves();
    options.playStage = GetParam();
    options.autoplay = true;
    options.frames = 3000;
    GameRuntime runtime(options);
    ASSERT_TRUE(runtime.boot());
    testing::internal::CaptureStdout();
    const int code = runtime.run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("stage " + std::to_string(GetParam()) + " won"), std::string::npos) << out;
    for (const auto& e : errors) ADD_FAILURE() << e;
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutoplayTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Stage" + std::to_string(p.param);
                         });

// The stage check (`--play-stage N --autoplay`) on runs that cannot end in a win or a loss:
// each ends with a reason and an exit code that is not a win's, and never waits for long.
class StageCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors += std::string(line) + "\n";
        });
    }
    void TearDown() override { engine::setLogSink({}); }
    // Runs the check on stage 1 of the content; the exit code, with the output in `out`.
    int check(const ScratchContent& content, int frames) {
        BootOptions options;
        options.headless = true;
        options.contentDir = content.root();
        options.dataDir = content.saves();
        options.playStage = 1;
        options.autoplay = true;
        options.frames = frames;
        GameRuntime runtime(options);
        EXPECT_TRUE(runtime.boot());
        testing::internal::CaptureStdout();
        const int code = runtime.run();
        frames = engine::Time::frameCount();  // the clocks go with the run
        out = testing::internal::GetCapturedStdout();
        return code;
    }
    std::string errors;
    std::string out;
    uint64_t frames = 0;
};

TEST_F(StageCheckTest, AStageThatBuildsNoSectionEndsTheRunAtOnceWithTheReason) {
    struct Case {
        const char* text;
        const char* error;  // what the error lines say, if anything
    };
    const Case cases[] = {
        {R"({"objs": [{"k": 1, "p": )", "malformed JSON"},
        {R"({"objs": [{"k": 1}], "ds": "1;Prefabs/Nowhere"})", "no template at 'Prefabs/Nowhere'"},
        {R"({"objs": [{"k": 1, "s": {"x": 3e38, "y": 1000, "z": 1000}}],
             "ds": "1;Prefabs/Sections/Meadow"})",
         "objs[0].s.x"},
        {R"({"objs": [], "ds": "1;Prefabs/Sections/Meadow"})", ""},
    };
    for (const Case& c : cases) {
        errors.clear();
        const ScratchContent content({{1, c.text}});
        EXPECT_EQ(check(content, 3000), AutoplayPilot::kNothingToPlay) << c.text << out;
        EXPECT_NE(out.find("stage 1 cannot be played: it builds no section"), std::string::npos)
            << out;
        // The launch (loading screen, sounds, screens) comes first.
        EXPECT_LT(frames, 150u) << "within five seconds of game time";
        if (*c.error) {
            EXPECT_NE(errors.find("1.txt"), std::string::npos) << errors;
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        }
    }
}

TEST_F(StageCheckTest, ARunStoppedBeforeTheStageEndsIsNoWin) {
    const ScratchContent shipped;
    EXPECT_EQ(check(shipped, 30), AutoplayPilot::kNoResult) << out;
    EXPECT_NE(out.find("the run stopped before the stage was won or lost"), std::string::npos)
        << out;
}

}  // namespace

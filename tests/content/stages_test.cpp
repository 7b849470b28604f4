#include "boot/game_runtime.h"
#include "content_fixture.h"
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

}  // namespace

// The placement recorder a scene object may carry, driven by the screen controller's flags.
#include "stage/rewind_script.h"
#include "platform/core/time.h"
#include "platform/resources/template.h"
#include "stage_fixture.h"

namespace {

class RewindScriptTest : public StageFixture {
  protected:
    void SetUp() override {
        StageFixture::SetUp();
        writeTemplate("Prefabs/Recorded", R"({"name": "Recorded",
            "components": [{"type": "RewindScript"}]})");
        object =
            engine::instantiate(*engine::Resources::load<engine::Template>("Prefabs/Recorded"));
        ASSERT_TRUE(object);
        recorder = object->getComponent<RewindScript>();
        ASSERT_TRUE(recorder) << "usable from templates";
        eng.frame();  // its first run: from now on it takes part in the physics steps
    }
    void TearDown() override {
        engine::Time::setTimeScale(1);
        StageFixture::TearDown();
    }
    // Moves the object one unit along x and a few degrees round y every frame while it
    // records; the placements it had at each physics step, oldest first.
    std::vector<glm::vec3> recordFrames(int frames) {
        std::vector<glm::vec3> seen;
        ui->isRecord = true;
        for (int f = 0; f < frames; ++f) {
            object->transform().setPosition({float(f), 0, 0});
            object->transform().setLocalEulerAngles({0, float(f) * 5, 0});
            const uint64_t steps = engine::Time::physicsStepCount();
            eng.frame();
            for (uint64_t s = steps; s < engine::Time::physicsStepCount(); ++s)
                seen.push_back(object->transform().position());
        }
        ui->isRecord = false;
        return seen;
    }

    engine::GameObject* object = nullptr;
    RewindScript* recorder = nullptr;
};

TEST_F(RewindScriptTest, RecordsEveryPhysicsStepNewestFirst) {
    // Positions are taken at the physics step, which comes before the move of that frame.
    const std::vector<glm::vec3> seen = recordFrames(10);
    ASSERT_EQ(recorder->positions.size(), seen.size());
    ASSERT_EQ(recorder->rotations.size(), seen.size());
    EXPECT_GE(seen.size(), 15u) << "one or two steps a frame";
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(recorder->positions[i], seen[seen.size() - 1 - i]) << i;
    EXPECT_EQ(recorder->positions.front(), glm::vec3(9, 0, 0));
    EXPECT_NEAR(glm::eulerAngles(recorder->rotations.front()).y, glm::radians(45.0f), 1e-4f);
}

TEST_F(RewindScriptTest, AReplayRunsBackAtDoubleSpeedAndEndsItself) {
    recordFrames(10);
    std::vector<glm::vec3> expected(recorder->positions.begin(), recorder->positions.end());
    ui->isRewind = true;
    std::vector<glm::vec3> visited;
    for (int f = 0; f < 40 && ui->isRewind; ++f) {
        const uint64_t steps = engine::Time::physicsStepCount();
        eng.frame();
        if (!recorder->positions.empty()) {
            EXPECT_EQ(engine::Time::timeScale(), 2.0f);
        }
        EXPECT_GE(engine::Time::physicsStepCount() - steps, 1u);
        visited.push_back(object->transform().position());
    }
    EXPECT_FALSE(ui->isRewind) << "cleared once nothing is left";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(recorder->positions.empty());
    EXPECT_TRUE(recorder->rotations.empty());
    EXPECT_EQ(object->transform().position(), expected.back()) << "back where it started";
    for (size_t i = 1; i < visited.size(); ++i)
        EXPECT_LE(visited[i].x, visited[i - 1].x) << "always backwards";
}

TEST_F(RewindScriptTest, BecomingActiveForgetsTheRecordingAndIdleFlagsChangeNothing) {
    recordFrames(5);
    ASSERT_FALSE(recorder->positions.empty());
    const glm::vec3 at = object->transform().position();
    eng.runFrames(5);  // neither flag set
    EXPECT_EQ(object->transform().position(), at);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    object->setActive(false);
    object->setActive(true);
    EXPECT_TRUE(recorder->positions.empty());
    EXPECT_TRUE(recorder->rotations.empty());
}

}  // namespace

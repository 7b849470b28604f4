/*
 * Plays a two-section stage with catches made by hand and checks that the list of balls, the catch
 * count and the thrower stay in step. The fixture writes the templates and the stage, hangs a
 * thrower on the player and hands it to gm before loading, then runs frames until the first ball
 * is ready. Both tests start from that state: section 0 with one ball listed.
 */
#include "platform/resources/template.h"
#include "play/new_trajectory.h"
#include "stage_fixture.h"

namespace {

// A stage whose sections ask for several catches, played with catches made by hand.
class SectionFlowTest : public StageFixture {
  protected:
    void SetUp() override {
        StageFixture::SetUp();
        writeTemplate("Prefabs/Ball", R"({"name": "Ball", "tag": "Ball"})");
        // Three asks for 3 catches; One names no maxBalls and is expected to need a single catch.
        writeTemplate("Prefabs/Three", R"({"name": "Three",
            "components": [{"type": "Section", "maxBalls": 3}], "children": [{"name": "G"}]})");
        writeTemplate("Prefabs/One", R"({"name": "One",
            "components": [{"type": "Section"}], "children": [{"name": "G"}]})");
        engine::GameObject& player = eng.scene().createObject("Player");
        engine::GameObject& hand = eng.scene().createObject("Hand", &player);
        thrower = &player.addComponent<NewTrajectory>();
        thrower->handle = &hand;
        thrower->bulletTemplate = engine::Resources::load<engine::Template>("Prefabs/Ball");
        gm->trajectoryPlayer = thrower;
        writeStage(1, R"({"objs": [{"k": 1}, {"k": 2}], "ds": "1;Prefabs/Three|2;Prefabs/One"})");
        load(1);
        eng.runFrames(40);  // section 0 entered and grown; its first ball readied
    }
    void catchOne() {
        // The count is raised before NextSection is called, so the call sees the new catch; two
        // frames then pass before the test looks at the result.
        ++gm->ballCatch;
        gm->NextSection();
        eng.runFrames(2);
    }
    NewTrajectory* thrower = nullptr;
};

TEST_F(SectionFlowTest, ThreeCatchesWithTwoReloadsFinishASection) {
    ASSERT_EQ(gm->currSection, 0);
    ASSERT_EQ(gm->balls.size(), 1u);
    catchOne();
    EXPECT_EQ(gm->balls.size(), 2u) << "first catch: a reload";
    catchOne();
    EXPECT_EQ(gm->balls.size(), 3u) << "second catch: a reload";
    EXPECT_EQ(gm->currSection, 0);
    catchOne();
    EXPECT_EQ(gm->ballCatch, 0) << "the third catch finishes the section";
    EXPECT_EQ(overlay->finishedSections, 1);
    eng.runFrames(20);
    EXPECT_EQ(gm->currSection, 1);
    EXPECT_EQ(gm->balls.size(), 1u) << "the old balls went with the section, a new one is readied";
    EXPECT_EQ(overlay->remainingCatches, 1);
}

TEST_F(SectionFlowTest, SwappingTheBallInHandUsesNoneOfTheSectionsBalls) {
    ASSERT_EQ(gm->balls.size(), 1u);
    // Swapping replaces the ball in hand, so after two swaps the list must still have one entry,
    // and that entry must be the thrower's current bullet.
    thrower->ChangeBallEquipped();
    thrower->ChangeBallEquipped();
    eng.frame();
    EXPECT_EQ(gm->balls.size(), 1u);
    EXPECT_EQ(gm->balls[0], thrower->bullet);
    EXPECT_TRUE(gm->balls[0]) << "the list holds the live ball, not a destroyed one";
    thrower->CheckShootMax();
    EXPECT_TRUE(thrower->canShoot);
}

}  // namespace

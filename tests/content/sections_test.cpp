/*
 * Checks the layout of each section template found on disk and searches for throws that reach its
 * catchers. The names are read from the folder when the tests are registered, so a new template is
 * tested without an edit here. SetUp takes the throw's starting point and the ball's radius from
 * the real player and ball prefabs, then builds the section named by the parameter. The reach test
 * sweeps the aim with those two values, while the other tests inspect positions, counts and
 * ground.
 */
#include <algorithm>
#include <filesystem>
#include <map>

#include "content_fixture.h"
#include "platform/core/transform.h"
#include "platform/physics/sphere_collider.h"
#include "play/gem_script.h"
#include "play/glimmet_obstacle.h"
#include "stage/section.h"

// Each section as the thrower meets it: where its catchers and obstacles stand, and whether the
// ball can reach every catcher along a path the preview can show.

using engine::GameObject;

namespace {

// The name of every section template.
std::vector<std::string> sectionNames() {
    std::vector<std::string> out;
    const auto dir = std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources/Prefabs/Sections";
    // Looks at the top folder only and keeps the bare file name, so Meadow.json becomes Meadow. A
    // missing folder makes the iterator throw.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the test order the same on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

class SectionsTest : public ContentTest, public ::testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override {
        GameObject* player = make("Prefabs/Player/Glimmet");
        ASSERT_TRUE(player);
        start = player->find("PathStart")->transform().position();
        GameObject* ball = make("Prefabs/Player/Balls/Ball");
        ASSERT_TRUE(ball);
        ballRadius = ball->getComponent<engine::SphereCollider>()->radius();
        // The ball is needed only for its radius and is gone before the section is built, so it
        // cannot get in the way of later physics queries.
        eng.scene().destroyImmediate(*ball);
        section = make("Prefabs/Sections/" + GetParam());
        ASSERT_TRUE(section);
        eng.runFrames(2);
    }

    // The widest run of aims (in aim units, steps of 0.1) that reach the catcher, among the aims
    // from -7.5 to 7.5: wider ones swing out of the picture before they come back.
    float widestRun(const Catcher& catcher) const {
        // Counts neighbouring hits at 0.1 each and starts again from 0 on a miss. Eight hits in a
        // row, such as aims 1.0 to 1.7, give about 0.8, just enough for the reach test; two
        // separate groups of five give only 0.5.
        float widest = 0, run = 0;
        for (int i = -75; i <= 75; ++i) {
            // Comparing addresses means that a path ending at another catcher counts as a miss for
            // this one.
            run = pathReaches(start, catcher.gameObject(), 0.1f * float(i), ballRadius) == &catcher
                      ? run + 0.1f
                      : 0;
            widest = std::max(widest, run);
        }
        return widest;
    }

    GameObject* section = nullptr;
    glm::vec3 start{0};
    float ballRadius = 0.2f;
};

TEST_P(SectionsTest, RootCarriesTheSectionOverGroupsAtFullSize) {
    const auto* s = section->getComponent<Section>();
    ASSERT_TRUE(s);
    EXPECT_GE(s->maxBalls, 1);
    EXPECT_LE(s->maxBalls, 2);
    ASSERT_GE(section->childCount(), 1u);
    EXPECT_LE(section->childCount(), 3u);
    for (GameObject* group : section->children())
        EXPECT_EQ(group->transform().localScale(), glm::vec3(1)) << group->name();
    // Falling snow and the trail come with the snow ground and only with it.
    const bool snowy = s->specialFX == Section::SpecialFX::SNOW;
    // Comparing the two flags fails both ways: snow ground without the effect, and the effect
    // without snow ground.
    EXPECT_EQ(section->find("Ground/Snow") != nullptr, snowy);
    int grounds = 0;
    for (const char* ground : {"Ground/Snow", "Ground/Grass", "Ground/Autumn", "Ground/Sand"})
        grounds += section->find(ground) != nullptr;
    EXPECT_EQ(grounds, 1) << "one ground under the section";
    ASSERT_TRUE(s->glimmetObstacles);
    EXPECT_EQ(s->glimmetObstacles->size(),
              section->getComponentsInChildren<GlimmetObstacle>().size());
}

TEST_P(SectionsTest, OneCatcherPerBallAtTheFarEndFacingTheThrower) {
    const auto catchers = section->getComponentsInChildren<Catcher>();
    EXPECT_EQ(int(catchers.size()), section->getComponent<Section>()->maxBalls);
    for (const Catcher* c : catchers) {
        const engine::Transform& t = c->transform();
        EXPECT_GE(t.position().z, 9.0f) << c->gameObject().name();
        EXPECT_LE(t.position().z, 11.0f) << c->gameObject().name();
        EXPECT_NEAR(t.position().y, 0.0f, 0.01f) << "on the ground";
        // For unit vectors a dot product above 0.9 allows a turn of about 25 degrees away from the
        // thrower.
        EXPECT_GT(glm::dot(t.forward(), glm::vec3(0, 0, -1)), 0.9f) << "faces the thrower";
    }
}

TEST_P(SectionsTest, ObstaclesStandOnPropsBetweenThrowerAndCatcher) {
    const auto obstacles = section->getComponentsInChildren<GlimmetObstacle>();
    EXPECT_GE(obstacles.size(), 1u);
    EXPECT_LE(obstacles.size(), 3u);
    for (const GlimmetObstacle* o : obstacles) {
        const glm::vec3 feet = o->transform().position();
        EXPECT_GE(feet.z, 3.0f) << o->gameObject().path();
        EXPECT_LE(feet.z, 8.0f) << o->gameObject().path();
        // The ray starts 0.05 above the feet and is 0.2 long, so it finds support down to 0.15
        // below them.
        const auto below =
            engine::Physics::raycast(feet + glm::vec3(0, 0.05f, 0), {0, -1, 0}, 0.2f);
        ASSERT_TRUE(below) << o->gameObject().path() << " stands on nothing";
        // Without this, a collider of the obstacle's own foot could pass for the prop.
        EXPECT_FALSE(below->collider->gameObject().isDescendantOf(o->gameObject()));
        EXPECT_GT(feet.y, 0.5f) << "on a prop, not on the ground";
    }
}

TEST_P(SectionsTest, EveryCatcherCanBeReachedByAThrow) {
    for (const Catcher* c : section->getComponentsInChildren<Catcher>()) {
        const float widest = widestRun(*c);
        // 0.8 aim units are about 12 pixels of a 540-pixel-wide screen.
        EXPECT_GE(widest, 0.8f) << c->gameObject().path() << ": too hard to hit";
    }
}

TEST_P(SectionsTest, GemsHangAtTheHeightTheBallFlies) {
    // Only the height is compared, against the point where the throw starts. A section without
    // gems passes.
    for (const GemScript* g : section->getComponentsInChildren<GemScript>())
        EXPECT_NEAR(g->transform().position().y, start.y, 0.25f) << g->gameObject().path();
}

// Test names may hold only letters, digits and underscores, so the template file names must keep
// to these as well.
INSTANTIATE_TEST_SUITE_P(Content, SectionsTest, ::testing::ValuesIn(sectionNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

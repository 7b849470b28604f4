#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh.h"
#include "platform/render/shadow_split.h"

using namespace engine;

namespace {

using Plan = ShadowCasterSplit::Plan;

ShadowCaster at(const Mesh& mesh, float x) {
    return {&mesh, mesh.version(), 12, glm::translate(glm::mat4(1), glm::vec3(x, 0, 0))};
}

// One frame: the casters given, what the split asks to draw.
struct Step {
    std::vector<float> places;  // caster i of the frame stands at places[i]
    bool unchanged;
    bool fresh;
    bool redrawStill;
    std::vector<size_t> still;
    std::vector<size_t> moving;
};

TEST(ShadowSplitTest, StillCastersAreDrawnOnceAndMovingOnesEveryFrame) {
    Mesh mesh;
    // Nine casters; the first is the one that moves (a ball), the last vanishes later.
    const Step steps[] = {
        // The first frame knows nothing still: everything is drawn afresh, as moving.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, false, true, false, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Nothing moved: nothing drawn.
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, true, false, false, {}, {}},
        // The ball moves: the eight that stood still go into the kept map, once.
        {{0.5f, 1, 2, 3, 4, 5, 6, 7, 8}, false, false, true, {1, 2, 3, 4, 5, 6, 7, 8}, {0}},
        // It moves on: only the ball is drawn, over the kept map.
        {{0.7f, 1, 2, 3, 4, 5, 6, 7, 8}, false, false, false, {}, {0}},
        // The ball comes to rest where it was: nothing drawn.
        {{0.7f, 1, 2, 3, 4, 5, 6, 7, 8}, true, false, false, {}, {}},
        // A kept caster moves: the kept map is redrawn without it, and with the ball, which
        // stood still since the last frame.
        {{0.7f, 1.5f, 2, 3, 4, 5, 6, 7, 8}, false, false, true, {0, 2, 3, 4, 5, 6, 7, 8}, {1}},
        // A kept caster vanishes: redrawn from what is left and stood still.
        {{0.7f, 1.5f, 2, 3, 4, 5, 6, 7}, false, false, true, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
    };
    ShadowCasterSplit split;
    const glm::mat4 view(1);
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "frame " << frame++);
        std::vector<ShadowCaster> casters;
        for (const float x : s.places) casters.push_back(at(mesh, x));
        const Plan p = split.plan(casters, 512, view);
        EXPECT_EQ(p.unchanged, s.unchanged);
        EXPECT_EQ(p.fresh, s.fresh);
        EXPECT_EQ(p.redrawStill, s.redrawStill);
        EXPECT_EQ(p.still, s.still);
        EXPECT_EQ(p.moving, s.moving);
    }
}

TEST(ShadowSplitTest, AnotherMapSizeOrViewDrawsAllAfreshAndAnEditedMeshRedrawsTheKeptMap) {
    Mesh mesh;
    ShadowCasterSplit split;
    std::vector<ShadowCaster> casters = {at(mesh, 0), at(mesh, 1)};
    split.plan(casters, 512, glm::mat4(1));
    split.plan(casters, 512, glm::mat4(1));
    // The light turned (or the view it covers moved): every texel of the kept map is stale,
    // and one redrawn now would be again at the next turn. All is drawn into the map afresh.
    const glm::mat4 turned = glm::rotate(glm::mat4(1), 0.1f, glm::vec3(0, 1, 0));
    Plan p = split.plan(casters, 512, turned);
    EXPECT_FALSE(p.unchanged);
    EXPECT_TRUE(p.fresh);
    EXPECT_FALSE(p.redrawStill);
    EXPECT_TRUE(p.still.empty());
    EXPECT_EQ(p.moving, (std::vector<size_t>{0, 1}));
    p = split.plan(casters, 1024, turned);
    EXPECT_TRUE(p.fresh);
    EXPECT_TRUE(split.plan(casters, 1024, turned).unchanged);
    // The first frame that keeps the view and moves a caster draws the kept map.
    casters[1].model[3].y += 1;
    p = split.plan(casters, 1024, turned);
    EXPECT_FALSE(p.fresh);
    EXPECT_TRUE(p.redrawStill);
    EXPECT_EQ(p.still, (std::vector<size_t>{0}));
    EXPECT_EQ(p.moving, (std::vector<size_t>{1}));
    // An edited mesh casts another shadow where it stands.
    mesh.markChanged();
    casters = {at(mesh, 0), at(mesh, 1)};
    p = split.plan(casters, 1024, turned);
    EXPECT_FALSE(p.unchanged);
    EXPECT_TRUE(p.redrawStill);
    EXPECT_TRUE(p.still.empty());
    EXPECT_EQ(p.moving, (std::vector<size_t>{0, 1}));
}

TEST(ShadowSplitTest, CastersThatCameToRestJoinTheKeptMapOnceTheyAreMany) {
    Mesh mesh;
    ShadowCasterSplit split;
    // Sixteen casters, all moving for a while (a section growing into view), then all but
    // the first at rest.
    std::vector<ShadowCaster> casters;
    for (int i = 0; i < 16; ++i) casters.push_back(at(mesh, float(i)));
    split.plan(casters, 512, glm::mat4(1));
    for (ShadowCaster& c : casters) c.model[3].y += 1;
    Plan p = split.plan(casters, 512, glm::mat4(1));
    EXPECT_EQ(p.moving.size(), 16u);
    casters[0].model[3].y += 1;
    p = split.plan(casters, 512, glm::mat4(1));
    EXPECT_TRUE(p.redrawStill);
    EXPECT_EQ(p.still.size(), 15u);
    EXPECT_EQ(p.moving, (std::vector<size_t>{0}));
}

}  // namespace

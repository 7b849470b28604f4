#include <gtest/gtest.h>

#include <cmath>

#include "effects_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_backend.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_module.h"
#include "play/snow_track.h"

using namespace engine;

namespace {

// The snow ground at the origin (its surface spans x -4..4 and z -2..12 at y = 0), drawn by
// the recording renderer.
class SnowTest : public EffectsTest {
  protected:
    SnowTest() {
        auto backend = std::make_unique<NullRenderBackend>();
        renderer = backend.get();
        eng.addModule(std::make_unique<RenderModule>(std::move(backend)));
        surface = spawn("Prefabs/Ground/Snow", {0, 0, 0}).find("Surface");
        track = surface->getComponent<SnowTrack>();
        frames(1);
    }
    // The ball in play, as the thrower holds it.
    GameObject& ballAt(glm::vec3 position) {
        GameObject& b = ball(position);
        thrower->bullet = &b;
        return b;
    }
    // The blits of the last frame that painted a mark through the brush.
    int marks() const {
        int n = 0;
        for (const auto& b : renderer->lastFrame().blits) n += b.shader == "Custom/SnowPaint";
        return n;
    }

    NullRenderBackend* renderer = nullptr;
    GameObject* surface = nullptr;
    SnowTrack* track = nullptr;
};

TEST_F(SnowTest, FirstRunMakesTheSplatMapThatTheSnowReads) {
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->_splatmap);
    EXPECT_EQ(track->_splatmap->width(), 1024);
    EXPECT_EQ(track->_splatmap->height(), 1024);
    EXPECT_EQ(track->_splatmap->depthBits(), 0);
    EXPECT_EQ(track->_splatmap->format(), TextureFormat::R8);
    EXPECT_EQ(track->_mask, 1u << 8);
    ASSERT_TRUE(track->_draw);
    EXPECT_EQ(track->_draw->shader().name, "Custom/SnowPaint");
    auto* renderer3d = surface->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer3d->hasOwnMaterial());
    EXPECT_EQ(track->_snow, &renderer3d->material());
    EXPECT_EQ(track->_snow->getTexture("_Splatmap").get(), track->_splatmap.get());
    EXPECT_EQ(track->_snow->shader().name, "Custom/Snow");
}

TEST_F(SnowTest, RayFromABallOneUnitUpMeetsThePlaneOneUnitTowardsNegativeXAndZ) {
    ballAt({0.5f, 1, 4});
    frames(1);
    ASSERT_TRUE(track->_hit);
    const glm::vec3 p = track->_hit->point;
    EXPECT_NEAR(p.x, -0.5f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 3.0f, 1e-3f);
    EXPECT_NEAR(track->_hit->distance, std::sqrt(3.0f), 1e-3f);
    EXPECT_EQ(track->_hit->collider.get(), surface->getComponent<MeshCollider>());

    // The mark goes where the hit is on the map: u across x, v along z.
    const glm::vec4 at = track->_draw->getVector("_Coordinates");
    EXPECT_NEAR(at.x, 3.5f / 8, 1e-4f);
    EXPECT_NEAR(at.y, 5.0f / 14, 1e-4f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(at.w, 0.0f);
    EXPECT_FLOAT_EQ(track->_draw->getFloat("_Size"), track->_bSize);
    EXPECT_FLOAT_EQ(track->_draw->getFloat("_Strength"), track->_bStrength);
    EXPECT_TRUE(logged("collision on tex: 0.4375 - 0.357143"));

    // Blended through the brush straight into the map the snow reads, within the mark's
    // square only.
    const auto& blits = renderer->lastFrame().blits;
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].destination, track->_splatmap.get());
    EXPECT_EQ(blits[0].shader, "Custom/SnowPaint");
    EXPECT_EQ(blits[0].region, SnowTrack::MarkRegion(glm::vec2(at), track->_bSize, {8, 14}));
    EXPECT_EQ(track->_draw->getVector("_Ground"), glm::vec4(8, 14, 0, 0));
    EXPECT_EQ(track->_snow->getTexture("_Splatmap").get(), track->_splatmap.get());
    EXPECT_EQ(marks(), 1);
}

TEST_F(SnowTest, AMarkTouchesOnlyTheTexelsItsRadiusReaches) {
    struct Case {
        glm::vec2 uv;
        float size;
        glm::ivec4 region;
    };
    // 1024 texels a side; a radius of 0.4 units is 51.2 texels across an 8 unit wide ground and
    // 29.3 along a 14 unit long one, rounded out to whole texels and one more each side.
    const Case cases[] = {
        {{0.5f, 0.5f}, 0.4f, {459, 481, 106, 62}},
        {{0.0f, 1.0f}, 0.4f, {0, 993, 53, 31}},    // a corner: cut to the map
        {{0.5f, 0.5f}, 0.0f, {511, 511, 2, 2}},    // no radius: the texels round it
        {{1.2f, 0.5f}, 0.4f, {1024, 481, 0, 62}},  // off the map: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uv.x << ", " << c.uv.y << " r " << c.size);
        EXPECT_EQ(SnowTrack::MarkRegion(c.uv, c.size, {8, 14}), c.region);
    }
}

TEST_F(SnowTest, NoBallOrNoGroundWithinReachPaintsNothing) {
    frames(2);
    EXPECT_EQ(marks(), 0);
    EXPECT_FALSE(track->_hit);

    GameObject& b = ballAt({0, 2.8f, 5});  // 2.8 * sqrt(3) = 4.85: within 5 units
    frames(1);
    EXPECT_EQ(marks(), 1);
    b.transform().setPosition({0, 2.95f, 5});  // 5.11 units away
    frames(1);
    EXPECT_EQ(marks(), 0);
    EXPECT_FALSE(track->_hit);
    b.transform().setPosition({-4.5f, 0.5f, 5});  // the ray misses the ground's side
    frames(1);
    EXPECT_EQ(marks(), 0);
}

TEST_F(SnowTest, EachGroundTakesOnlyTheMarksOfHitsOnItself) {
    // A second snow ground beside the first (x 4..12): both cast the same ray each frame.
    GameObject* other = spawn("Prefabs/Ground/Snow", {8, 0, 0}).find("Surface");
    SnowTrack* next = other->getComponent<SnowTrack>();
    frames(1);
    ASSERT_TRUE(next && next->_splatmap);
    auto into = [&](const SnowTrack& t) {
        int n = 0;
        for (const auto& b : renderer->lastFrame().blits) n += b.destination == t._splatmap.get();
        return n;
    };
    GameObject& b = ballAt({0.5f, 1, 4});
    frames(1);
    EXPECT_EQ(into(*track), 1);
    EXPECT_EQ(into(*next), 0);
    b.transform().setPosition({8.5f, 1, 4});
    frames(1);
    EXPECT_EQ(into(*track), 0);
    EXPECT_EQ(into(*next), 1);
    EXPECT_EQ(marks(), 1);
}

TEST_F(SnowTest, OnlyTheEnvironmentLayerStopsTheRay) {
    GameObject& crate = eng.scene().createObject("Crate");
    crate.transform().setPosition({-0.5f, 0.5f, 4.5f});
    crate.addComponent<BoxCollider>();
    ballAt({0.5f, 1.5f, 5.5f});
    frames(1);
    ASSERT_TRUE(track->_hit);
    EXPECT_NEAR(track->_hit->point.y, 0.0f, 1e-3f);
    EXPECT_EQ(marks(), 1);
}

TEST_F(SnowTest, FallingSnowDriftsGentlyDownOverTheSection) {
    const auto t = Resources::load<Template>("Prefabs/VFX/Snow");
    ASSERT_TRUE(t);
    GameObject* fx = instantiate(*t);
    ASSERT_NE(fx, nullptr);
    auto* system = fx->getComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    frames(150);
    ASSERT_GT(system->particleCount(), 100u);
    int overSection = 0;
    for (const Particle& p : system->particles()) {
        const glm::vec3 at = system->worldPosition(p);
        overSection += at.x > -4 && at.x < 4 && at.z > -2 && at.z < 12 && at.y > 0;
        EXPECT_LT(glm::length(p.velocity), 1.5f);
    }
    EXPECT_GT(overSection, int(system->particleCount()) / 5);
    float fall = 0;
    for (const Particle& p : system->particles()) fall += p.velocity.y;
    EXPECT_LT(fall / float(system->particleCount()), -0.3f);
}

}  // namespace

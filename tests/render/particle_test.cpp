#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/particle_system.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
  protected:
    ParticleSystem& make(bool playOnAwake = true) {
        GameObject& go = engine.scene().createObject("Fx");
        return make(go, playOnAwake);
    }
    ParticleSystem& make(GameObject& go, bool playOnAwake) {
        // Defaults are set before the component starts, as a template would.
        auto c = std::make_unique<ParticleSystem>();
        c->playOnAwake = playOnAwake;
        c->rate = 0;
        return static_cast<ParticleSystem&>(go.attach(std::move(c)));
    }
    void run(ParticleSystem& ps, float seconds, float dt = 0.01f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) ps.simulate(dt);
    }
    Engine engine;
};

TEST_F(ParticleTest, BurstsAndRateEmitOnTime) {
    ParticleSystem& ps = make();
    ps.bursts = {{0, 20}, {0.5f, 5}};
    ps.rate = 8;  // one per eighth of a second
    ps.lifetime = {5, 5};
    ps.duration = 1;
    ps.looping = true;
    ps.simulate(0.125f);
    EXPECT_EQ(ps.particleCount(), 21u);  // the burst at 0 and one from the rate
    run(ps, 0.375f, 0.125f);             // up to 0.5 s, not yet including it
    EXPECT_EQ(ps.particleCount(), 24u);
    ps.simulate(0.125f);  // from 0.5 s: the second burst
    EXPECT_EQ(ps.particleCount(), 30u);
    run(ps, 0.375f, 0.125f);  // to the end of the cycle
    EXPECT_EQ(ps.particleCount(), 33u);
    ps.simulate(0.125f);  // the next cycle starts with the first burst again
    EXPECT_EQ(ps.particleCount(), 54u);
    EXPECT_FLOAT_EQ(ps.cycleTime(), 0.125f);

    ps.maxParticles = 40;
    ps.emit(100);
    EXPECT_EQ(ps.particleCount(), 54u);  // already over: nothing more
    ps.clear();
    ps.emit(100);
    EXPECT_EQ(ps.particleCount(), 40u);
}

TEST_F(ParticleTest, ParticlesAgeMoveAndFall) {
    ParticleSystem& ps = make(false);
    ps.speed = {2, 2};
    ps.spread = 0;  // straight up the object's +y
    ps.gravity = 1;
    ps.lifetime = {1, 1};
    ps.emit(1);
    const Particle p0 = ps.particles()[0];
    EXPECT_EQ(p0.velocity, glm::vec3(0, 2, 0));
    run(ps, 0.5f, 0.001f);
    ASSERT_EQ(ps.particleCount(), 1u);
    // y = v t - g t^2 / 2 at t = 0.5
    EXPECT_NEAR(ps.particles()[0].position.y, 2 * 0.5f - 9.81f * 0.125f, 0.01f);
    run(ps, 0.51f, 0.001f);
    EXPECT_EQ(ps.particleCount(), 0u);

    ps.spread = 180;
    ps.gravity = 0;
    ps.speed = {1, 3};
    ps.emit(200);
    for (const Particle& p : ps.particles()) {
        const float s = glm::length(p.velocity);
        ASSERT_GE(s, 1 - 1e-4f);
        ASSERT_LE(s, 3 + 1e-4f);
    }
    int down = 0;
    for (const Particle& p : ps.particles()) down += p.velocity.y < 0;
    EXPECT_GT(down, 50);  // every direction, not only up
}

TEST_F(ParticleTest, SizeAndColourFollowTheirKeysOverLife) {
    ParticleSystem& ps = make(false);
    ps.lifetime = {2, 2};
    ps.size = {4, 4};
    ps.sizeOverLife = {1, 0.5f, 0};
    ps.color = {1, 0.5f, 0, 1};
    ps.colorOverLife = {{1, 1, 1, 1}, {1, 1, 1, 0}};
    ps.emit(1);
    ps.simulate(0.5f);  // a quarter of the life
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(ps.sizeOf(p), 4 * 0.75f, 1e-4f);
    EXPECT_NEAR(ps.colorOf(p).a, 0.75f, 1e-4f);
    EXPECT_NEAR(ps.colorOf(p).g, 0.5f, 1e-4f);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheirObjectWorldOnesStay) {
    GameObject& a = engine.scene().createObject("A");
    GameObject& b = engine.scene().createObject("B");
    ParticleSystem& local = make(a, false);
    ParticleSystem& world = make(b, false);
    world.space = SimulationSpace::World;
    for (ParticleSystem* ps : {&local, &world}) {
        ps->speed = {0, 0};
        ps->emit(1);
    }
    a.transform().setPosition({5, 0, 0});
    b.transform().setPosition({5, 0, 0});
    EXPECT_EQ(local.worldPosition(local.particles()[0]), glm::vec3(5, 0, 0));
    EXPECT_EQ(world.worldPosition(world.particles()[0]), glm::vec3(0, 0, 0));
}

TEST_F(ParticleTest, PlayStopAndTheEndOfACycle) {
    ParticleSystem& ps = make();
    EXPECT_TRUE(ps.isPlaying());
    ps.looping = false;
    ps.duration = 1;
    ps.bursts = {{0, 3}};
    ps.lifetime = {0.5f, 0.5f};
    run(ps, 1.2f, 0.1f);
    EXPECT_FALSE(ps.isPlaying());  // cycle over, particles gone
    EXPECT_FALSE(ps.isAlive());

    ps.play();
    ps.simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), 3u);
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isAlive());  // the three finish their lives
    ps.simulate(0.1f);
    EXPECT_EQ(ps.particleCount(), 3u);
    ps.stop(true);
    EXPECT_EQ(ps.particleCount(), 0u);

    EXPECT_FALSE(make(false).isPlaying());

    // The per-frame hook simulates on game time.
    ParticleSystem& framed = make();
    framed.bursts = {{0, 7}};
    engine.frame();
    EXPECT_EQ(framed.particleCount(), 7u);
}

}  // namespace

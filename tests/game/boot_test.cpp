/*
 * Checks startup from three sides: a headless boot that runs without error lines, command-line
 * parsing on its own, and a stage played with physics shapes drawn. The first and last go through
 * Harness, booted before it is stepped. The parsing test creates no harness and calls
 * parseBootOptions directly.
 */
#include <gtest/gtest.h>

#include "boot/boot_options.h"
#include "harness.h"
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/render/null_backend.h"

namespace {

TEST(BootTest, MainSceneBootsHeadlessAndRuns) {
    Harness h;
    ASSERT_TRUE(h.boot());
    h.step(60);
    // An exact count: a frame counted during boot() would make this 61.
    EXPECT_EQ(engine::Time::frameCount(), 60u);
    EXPECT_FALSE(h.scene().roots().empty());
    EXPECT_FALSE(h.logged("[error]")) << h.logLines().front();
}

TEST(BootTest, OptionsParseAndRejectNonsense) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    const Case cases[] = {
        {{"glimmet", "--headless", "--frames", "60", "--seed", "7", "--log-level", "error"}, true},
        {{"glimmet", "--frames", "-3"}, false},
        {{"glimmet", "--frames"}, false},
        {{"glimmet", "--log-level", "loud"}, false},
        {{"glimmet", "--play-stage", "0"}, false},
        {{"glimmet", "--fly"}, false},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an error text left by one rejected line cannot satisfy the check
        // on the next.
        BootOptions o;
        std::string error;
        EXPECT_EQ(parseBootOptions(int(c.args.size()), c.args.data(), o, error), c.ok)
            << c.args.back() << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    BootOptions o;
    std::string error;
    const char* args[] = {"glimmet", "--headless", "--frames", "60", "--seed", "7"};
    ASSERT_TRUE(parseBootOptions(6, args, o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 60);
    EXPECT_EQ(o.seed, 7u);
}

}  // namespace

namespace {

TEST(BootTest, PhysicsDebugDrawsTheShapesOverThePicture) {
    Harness::Options o;
    o.playStage = 1;
    o.physicsDebug = true;
    Harness h(o);
    ASSERT_TRUE(h.boot());
    h.step(120);
    const auto* backend = engine::NullRenderBackend::current();
    ASSERT_TRUE(backend);
    // The overlay belongs to the last frame alone; dots do not add up over the 120 steps.
    EXPECT_GT(backend->lastFrame().overlay.size(), 100u) << "dots along the shapes' lines";
}

}  // namespace

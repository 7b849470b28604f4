/*
 * Checks how a SceneSingleton is found, created and ended, and how the ZORVIK switch filters log
 * lines. The singleton tests each make their own engine, so an ended Keeper in one does not keep
 * the next from creating its own. The last test plays a whole stage twice, as a debug and as a
 * release run, to see the switch work through real game code.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/zorvik.h"
#include "stage/scene_singleton.h"

namespace {

class Keeper : public SceneSingleton<Keeper> {};
GLIMMET_REGISTER_COMPONENT(Keeper, "Keeper");

TEST(SceneSingletonTest, CreatesExactlyOneNamedObjectOnFirstLookup) {
    engine::Engine eng;
    Keeper* a = Keeper::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->gameObject().name(), "(singleton) Keeper");
    EXPECT_TRUE(a->gameObject().persistent());
    const size_t objects = eng.scene().objectCount();
    EXPECT_EQ(Keeper::Instance(), a);
    EXPECT_EQ(eng.scene().objectCount(), objects) << "a second lookup creates nothing";
}

TEST(SceneSingletonTest, FindsAnExistingInstanceAndStaysAbsentOnceOneIsDestroyed) {
    engine::Engine eng;
    auto& go = eng.scene().createObject("Manager");
    Keeper& k = go.addComponent<Keeper>();
    EXPECT_EQ(Keeper::Instance(), &k);
    EXPECT_FALSE(go.persistent()) << "found once: not marked";
    eng.scene().destroy(go);
    // The destroy is complete only after a frame, so the lookup and the count wait for it.
    eng.frame();
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_EQ(eng.scene().objectCount(), 0u) << "never recreated after the end";
}

TEST(SceneSingletonTest, TwoInstancesInTheSceneMarkTheFoundOne) {
    engine::Engine eng;
    auto& a = eng.scene().createObject("A");
    a.addComponent<Keeper>();
    // Unlike a single instance, a found one of two becomes persistent; which of them is found is
    // left open.
    eng.scene().createObject("B").addComponent<Keeper>();
    ASSERT_TRUE(Keeper::Instance());
    EXPECT_TRUE(Keeper::Instance()->gameObject().persistent());
}

TEST(ZorvikTest, ReleaseBuildsWriteOnlyErrors) {
    engine::Engine eng;
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    ZORVIK::Log("one");  // the switch starts on
    ZORVIK::LogWarning(2);
    ZORVIK::isDebugBuild = false;
    ZORVIK::Log("hidden");
    ZORVIK::LogWarning("hidden");
    ZORVIK::LogError("three");
    // The sink writes to a local vector by reference, so it is taken out before that vector goes.
    engine::setLogSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "2", "three"}));
}

Harness::Options stageOne(bool debugBuild) {
    Harness::Options o;
    o.playStage = 1;
    o.autoplay = true;
    o.debugBuild = debugBuild;
    return o;
}

// The switch is set before the first game component starts (the camera fit logs at its
// first run), and the catcher's part names go through it too.
TEST(ZorvikTest, AReleaseRunOfAStageLogsNoInformationOrWarningLine) {
    {
        // The debug run shows that the line exists at all; without it, silence in the release run
        // would prove little.
        Harness debug(stageOne(true));
        ASSERT_TRUE(debug.boot());
        EXPECT_TRUE(debug.runUntil([&] { return debug.logged("[info] Belly"); }, 300))
            << "a debug build logs the catcher's parts";
    }
    Harness release(stageOne(false));
    ASSERT_TRUE(release.boot());
    testing::internal::CaptureStdout();
    const bool ended = release.runUntil([] { return engine::Application::quitRequested(); }, 3000);
    // Ends the capture before the assertion can leave the test.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended) << "the autoplayed stage never came to its result";
    EXPECT_EQ(out, "state MAINMENU\nstate GAMEPLAY\nstate WIN\nstage 1 won\n")
        << "only the autoplayer's own lines";
    // With position 0, rfind acts as a starts-with test: "[info] Belly" gives npos, not 0, and
    // fails.
    for (const std::string& line : release.logLines())
        EXPECT_EQ(line.rfind("[error] ", 0), 0u) << line;
}

}  // namespace

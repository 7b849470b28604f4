#include <gtest/gtest.h>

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
    eng.frame();
    EXPECT_EQ(Keeper::Instance(), nullptr);
    EXPECT_EQ(eng.scene().objectCount(), 0u) << "never recreated after the end";
}

TEST(SceneSingletonTest, TwoInstancesInTheSceneMarkTheFoundOne) {
    engine::Engine eng;
    auto& a = eng.scene().createObject("A");
    a.addComponent<Keeper>();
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
    engine::setLogSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "2", "three"}));
}

}  // namespace

/*
 * Steps an engine by hand and checks which component hooks run, in what order, and what lookups
 * and handles report as objects come and go. Recorder components write each hook as "label.hook"
 * through a static pointer to the fixture's log. A test acts, runs a frame where the effect is
 * deferred, and compares what take() returns. Later tests add small components of their own to
 * probe the order of destruction, lookups through several base classes, and destruction that keeps
 * causing more destruction.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/ref.h"
#include "recorder.h"

using engine::Engine;
using engine::GameObject;
using engine::Ref;

namespace {

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { Recorder::log = &log; }
    // Members are destroyed after this runs, the log before the engine. Clearing the pointer keeps
    // hooks that run while the engine goes down from writing to a dead vector.
    void TearDown() override { Recorder::log = nullptr; }
    // Hands over the entries and leaves the log empty, so each expectation covers only what
    // happened since the previous take().
    std::vector<std::string> take() { return std::exchange(log, {}); }

    Engine engine;
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, CreationRunsAwakeAndEnableAtOnceThenStartBeforeFirstUpdate) {
    GameObject& go = engine.scene().createObject("A");
    go.addComponent<Recorder>().label = "a";
    // The label is set after awake/enable ran, so those carry the default label.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.awake", "r.enable"}));
    // Two frames show that start runs once, ahead of the first update, while update runs in both.
    engine.frame();
    engine.frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.start", "a.update", "a.update"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndDeactivationDisables) {
    GameObject& parent = engine.scene().createObject("P");
    parent.setActive(false);
    GameObject& child = engine.scene().createObject("C", &parent);
    child.addComponent<Recorder>();
    engine.frame();
    EXPECT_TRUE(take().empty()) << "nothing runs under an inactive parent";

    parent.setActive(true);
    // Awake and enable were held back under the inactive parent and run inside setActive, with no
    // frame in between. Start still waits for the next frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.awake", "r.enable"}));
    engine.frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.start", "r.update"}));

    // Switched off and on with no frame between, yet both changes reach the child's hooks.
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disable", "r.enable"}))
        << "awake and start happen once only";
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadAbsent) {
    GameObject& go = engine.scene().createObject("A");
    GameObject& child = engine.scene().createObject("B", &go);
    Recorder& r = child.addComponent<Recorder>();
    engine.frame();
    take();

    Ref<GameObject> goRef = &go;
    Ref<Recorder> recRef = &r;
    engine.scene().destroy(go);
    EXPECT_TRUE(goRef) << "still there until the end of the frame";
    EXPECT_TRUE(recRef);
    engine.frame();
    // The object destroyed before the frame still gets that frame's update; disable and destroy
    // follow. The recorder sits on the child, so this also shows that destroying a parent takes
    // its children along.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.update", "r.disable", "r.destroy"}));
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(recRef);
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_EQ(engine.scene().roots().size(), 0u);
}

TEST_F(LifecycleTest, HandlesAreCheapIdentitiesThatSurviveSlotReuse) {
    GameObject& a = engine.scene().createObject("A");
    Ref<GameObject> ra = &a, ra2 = &a;
    EXPECT_EQ(ra, ra2);
    // Saved while the object lives, to compare with the id of whatever is created next.
    const auto oldId = ra.id();
    engine.scene().destroyImmediate(a);
    GameObject& b = engine.scene().createObject("B");  // may reuse the slot
    // destroyImmediate needs no frame: the handle already reads absent, and stays so even if B has
    // taken the same slot.
    EXPECT_FALSE(ra);
    EXPECT_NE(Ref<GameObject>(&b).id(), oldId);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateButKeepsItsObject) {
    GameObject& go = engine.scene().createObject("A");
    Recorder& r = go.addComponent<Recorder>();
    take();
    // Disabled before its first frame, so start has not run yet. It is put off until the first
    // frame after the component is enabled again.
    r.setEnabled(false);
    engine.frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disable"}));
    r.setEnabled(true);
    engine.frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.enable", "r.start", "r.update"}));
}

TEST_F(LifecycleTest, FindsComponentsAmongActiveDescendantsInHierarchyOrder) {
    GameObject& root = engine.scene().createObject("Root");
    GameObject& a = engine.scene().createObject("A", &root);
    GameObject& b = engine.scene().createObject("B", &root);
    GameObject& a1 = engine.scene().createObject("A1", &a);
    // Added in the order A1, B, Root, so the result below, Root, A1, B, can only come from walking
    // the hierarchy: a parent first, then each child's whole branch.
    Recorder& ra1 = a1.addComponent<Recorder>();
    Recorder& rb = b.addComponent<Recorder>();
    Recorder& rroot = root.addComponent<Recorder>();

    auto found = root.getComponentsInChildren<Recorder>();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], &rroot);
    EXPECT_EQ(found[1], &ra1);
    EXPECT_EQ(found[2], &rb);

    a.setActive(false);
    // Switching A off hides A1's recorder from the default search, leaving Root and B. Passing
    // true brings inactive objects back in.
    EXPECT_EQ(root.getComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(root.getComponentsInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(engine.scene().findObjectsOfType<Recorder>().size(), 2u);
    // A path given to an object starts below it, while a path given to the scene starts with the
    // root's own name.
    EXPECT_EQ(root.find("A/A1"), &a1);
    EXPECT_EQ(engine.scene().find("Root/B"), &b);
    // The search starts at the object itself, so A1's own recorder is found before Root's, even
    // though A is inactive.
    EXPECT_EQ(a1.getComponentInParent<Recorder>(), &ra1);
}

// Notes, when destroyed, whether its object still has a Recorder.
class RecorderWatch : public engine::Component {
  protected:
    // Hooks run one component at a time during destruction, so the answer depends on whether this
    // component sits before or after the recorder. The log may already be detached, hence the
    // check.
    void onDestroy() override {
        const bool saw = gameObject().getComponent<Recorder>() != nullptr;
        if (Recorder::log) Recorder::log->push_back(saw ? "watch.saw" : "watch.none");
    }
};

TEST_F(LifecycleTest, ComponentLookupsFollowAddedAndDestroyedComponents) {
    GameObject& go = engine.scene().createObject("A");
    EXPECT_EQ(go.getComponent<Recorder>(), nullptr);
    Recorder& r = go.addComponent<Recorder>();
    EXPECT_EQ(go.getComponent<Recorder>(), &r) << "a type not found before is found once added";
    EXPECT_EQ(go.getComponent<engine::Component>(), &r) << "by a base type, the first";
    auto& watch = go.addComponent<RecorderWatch>();
    EXPECT_EQ(go.getComponent<RecorderWatch>(), &watch);

    // Lookups skip the component from this moment, although its removal waits for the end of the
    // frame. The base type lookup then moves on to the watch.
    engine.scene().destroy(r);
    EXPECT_EQ(go.getComponent<Recorder>(), nullptr) << "a destroyed component reads absent at once";
    EXPECT_EQ(go.getComponent<engine::Component>(), &watch);
    engine.frame();
    Recorder& again = go.addComponent<Recorder>();
    EXPECT_EQ(go.getComponent<Recorder>(), &again);

    // Destroying the object, the first watch still sees the recorder after it, the second
    // one (after the recorder) no longer does.
    go.addComponent<RecorderWatch>();
    take();
    engine.scene().destroy(go);
    engine.frame();
    // The components are now watch, recorder, watch. The recorder is disabled before any destroy
    // hook runs, and the hooks then follow that order, so only the first watch finds it.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.start", "r.update", "r.disable", "watch.saw",
                                                "r.destroy", "watch.none"}));
}

// A component whose Component part does not start the object, and a type derived from it.
struct Labelled {
    virtual ~Labelled() = default;
    std::string label = "labelled";
};
// With Labelled first, the Component part lies at an offset inside the object. A lookup must
// adjust the pointer for the type asked for, or it would point at the wrong part.
class Mixed : public Labelled, public engine::Component {};
class MixedChild : public Mixed {};

TEST_F(LifecycleTest, LookupsByTypeFindTheRightPartOfEveryObjectOfEveryKind) {
    // Several objects of each kind, so that later lookups follow what earlier ones learned.
    std::vector<Labelled*> expected;
    for (int i = 0; i < 3; ++i) {
        GameObject& go = engine.scene().createObject("O" + std::to_string(i));
        go.addComponent<Recorder>();
        Mixed& m = go.addComponent<Mixed>();
        MixedChild& c = go.addComponent<MixedChild>();
        m.label = "m" + std::to_string(i);
        c.label = "c" + std::to_string(i);
        // Both pointers convert to their Labelled part here, so the comparison below checks
        // adjusted addresses as well as order.
        expected.insert(expected.end(), {&m, &c});
        EXPECT_EQ(go.getComponent<MixedChild>(), &c);
        EXPECT_EQ(go.getComponent<Mixed>(), &m);
        // Both m and c are Labelled, and m was added first. Reading the label also shows that the
        // pointer lands on the right part.
        EXPECT_EQ(go.getComponent<Labelled>()->label, "m" + std::to_string(i));
        EXPECT_EQ(go.getComponents<engine::Component>().size(), 3u);
    }
    EXPECT_EQ(engine.scene().findObjectsOfType<Labelled>(), expected);
    // Three Mixed and three MixedChild: a derived component counts as its base too.
    EXPECT_EQ(engine.scene().findObjectsOfType<Mixed>().size(), 6u);
    EXPECT_EQ(engine.scene().findObjectsOfType<MixedChild>().size(), 3u);
    EXPECT_EQ(engine.scene().findObjectsOfType<Recorder>().size(), 3u);
    // An object of another make-up, to show that what was learned from the earlier ones does not
    // produce false matches.
    GameObject& plain = engine.scene().createObject("Plain");
    plain.addComponent<Recorder>();
    EXPECT_EQ(plain.getComponent<Labelled>(), nullptr);
    EXPECT_TRUE(plain.getComponents<Mixed>().empty());
}

// Destroying itself, it leaves a successor that does the same, `generations` times.
class Relay : public engine::Component {
  public:
    int generations = 0;

  protected:
    // The successor is queued for destruction while the current removal is still going on, giving
    // it another round of work. A relay with 2 generations leaves one with 1, then one with 0,
    // which ends the chain.
    void onDestroy() override {
        if (generations <= 0) return;
        auto& next = gameObject().scene().createObject("Relay").addComponent<Relay>();
        next.generations = generations - 1;
        gameObject().scene().destroy(next.gameObject());
    }
};

TEST_F(LifecycleTest, DestroyHooksThatKeepDestroyingAreCutOffWithAWarningAndFinishLater) {
    std::vector<std::string> warnings;
    engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
    });
    GameObject& first = engine.scene().createObject("Relay");
    // Makes 101 relays in all, from 100 down to 0. At one a round, the first frame's 64 rounds
    // leave 37, which fit within the second frame's limit.
    first.addComponent<Relay>().generations = 100;
    engine.scene().destroy(first);
    engine.frame();
    // Copied before the second frame, so a warning from that frame can be told apart from the
    // first.
    const std::vector<std::string> afterOneFrame = warnings;
    const size_t stillQueued = engine.scene().roots().size();
    engine.frame();
    // The sink captures the local warnings vector by reference, so it is replaced before that
    // vector goes out of scope.
    engine::setLogSink({});
    ASSERT_EQ(afterOneFrame.size(), 1u);
    EXPECT_NE(afterOneFrame[0].find("after 64 rounds (1 objects, 0 components left"),
              std::string::npos)
        << afterOneFrame[0];
    EXPECT_EQ(stillQueued, 1u);
    EXPECT_EQ(warnings.size(), 1u) << "the rest ends within the next frame's rounds";
    EXPECT_EQ(engine.scene().roots().size(), 0u);
}

}  // namespace

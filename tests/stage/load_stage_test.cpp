/*
 * Runs the game manager's stage loading against small stage files and templates written for each
 * test. A load builds the objects listed in a file under one Environment root, or, when that stage
 * is already built, puts the existing objects back without reading the file. A test component
 * placed in the templates records in which physics step each object wakes, which makes the waits
 * during a build and the work done ahead of it visible. Further tests cover broken files,
 * overlapping loads, entering and winning sections, and the device settings made on the
 * controller's first frame.
 */
#include "platform/core/application.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/resources/component_registry.h"
#include "services/zorvik.h"
#include "stage_fixture.h"

namespace {

// Notes the physics step count when its object is built, and counts its constructions.
class StepStamp : public engine::Component {
  public:
    // Null while no test is recording; awake then notes nothing. It points to a vector inside the
    // running fixture.
    static inline std::vector<uint64_t>* stamps = nullptr;
    // Counted in the constructor, so it also rises for instances built ahead whose awake has not
    // run yet. Nothing resets it between tests; a test that reads it sets it to 0 first.
    static inline int made = 0;
    StepStamp() { ++made; }

  protected:
    void awake() override {
        if (stamps) stamps->push_back(engine::Time::physicsStepCount());
    }
};
// Registered under a name so that the JSON templates below can ask for it.
GLIMMET_REGISTER_COMPONENT(StepStamp, "TestStepStamp");

class LoadStageTest : public StageFixture {
  protected:
    void SetUp() override {
        // The base class goes first, as writing templates relies on what it sets up.
        StageFixture::SetUp();
        StepStamp::stamps = &stamps;
        // Top sits one unit above the prop, so a restore can be checked on a child as well as on
        // the object itself.
        writeTemplate("Prefabs/Prop", R"({"name": "Prop", "components": [{"type": "TestStepStamp"}],
            "children": [{"name": "Top", "position": [0, 1, 0]}]})");
        writeTemplate("Prefabs/Section", R"({"name": "Section",
            "components": [{"type": "Section", "maxBalls": 1}, {"type": "TestStepStamp"}],
            "children": [{"name": "Group", "children": [{"name": "Catcher"}]}]})");
    }
    void TearDown() override {
        // The vector dies with this fixture, so the static pointer must not outlive it.
        StepStamp::stamps = nullptr;
        StageFixture::TearDown();
    }
    // Writes the props first and then the sections. Positions and scales are in thousandths: prop
    // i stands at x = i, section i at z = 10 * (i + 1), and the sections are turned by 90 degrees.
    // The text in extra goes after the closing brace.
    static std::string stage(int props, int sections, const std::string& extra = "") {
        std::string objs;
        for (int i = 0; i < props; ++i)
            objs += std::string(objs.empty() ? "" : ",") + R"({"k": 1, "p": {"x": )" +
                    std::to_string(i * 1000) + R"(, "y": 0, "z": 0}, "s": {"x": 1000, "y": 1000,
                    "z": 1000}, "r": {"x": 0, "y": 0, "z": 0}})";
        for (int i = 0; i < sections; ++i)
            objs += std::string(objs.empty() ? "" : ",") +
                    R"({"k": 2, "p": {"x": 0, "y": 0, "z": )" + std::to_string(10000 * (i + 1)) +
                    R"(}, "s": {"x": 1000, "y": 1000, "z": 1000},
                    "r": {"x": 0, "y": 90000, "z": 0}})";
        // The blanks around the second template path are deliberate: the section is only found if
        // they are trimmed.
        return R"({"l": "test", "objs": [)" + objs +
               R"(], "ds": "1;Prefabs/Prop|2; Prefabs/Section "})" + extra;
    }

    std::vector<uint64_t> stamps;
};

// The stamps show the waits, as each wait lets one physics step pass. Props 0 to 4 share step s,
// props 5 to 9 wake in s + 1, and props 10 and 11 in s + 2 together with the section.
TEST_F(LoadStageTest, BuildsUnderOneRootAndWaitsAfterEveryFifthPropButNotAfterSections) {
    writeStage(1, stage(12, 1));
    load(1);
    ASSERT_EQ(stamps.size(), 13u);
    const uint64_t s = stamps[0];
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stamps[i], s) << i;
    for (int i = 5; i < 10; ++i) EXPECT_EQ(stamps[i], s + 1) << i;
    EXPECT_EQ(stamps[10], s + 2);
    EXPECT_EQ(stamps[11], s + 2);
    EXPECT_EQ(stamps[12], s + 2) << "no wait after the 12th prop: 12 is no multiple of 5";

    engine::GameObject* root = gm->environment.get();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Environment");
    EXPECT_EQ(root->childCount(), 13u);
    EXPECT_EQ(root->child(3)->transform().position(), glm::vec3(3, 0, 0)) << "thousandths";
    ASSERT_EQ(gm->sections.size(), 1u);
    EXPECT_EQ(gm->currStage, 1);
    EXPECT_EQ(overlay->totalSections, 1);
    EXPECT_EQ(overlay->shownLevel, 1);
    // -1 means that no section has been entered; loading alone does not enter one.
    EXPECT_EQ(gm->currSection, -1);
    EXPECT_FALSE(gm->sections[0]->gameObject().activeSelf()) << "hidden until grown";
    EXPECT_NEAR(gm->sections[0]->transform().eulerAngles().y, 90.0f, 1e-3f);

    // At 30 frames a second 15 frames are half a second.
    eng.runFrames(15);  // 0.5 s: the first section is entered and grows
    EXPECT_EQ(gm->currSection, 0);
    EXPECT_TRUE(gm->sections[0]->gameObject().activeSelf());
}

TEST_F(LoadStageTest, RestoreReadsNoFileCreatesNothingAndPutsEverythingBack) {
    writeStage(1, stage(3, 2));
    load(1);
    eng.runFrames(40);  // section 0 grown
    engine::GameObject* root = gm->environment.get();
    engine::GameObject* prop = root->child(0);
    // Noted before anything is moved. It is a world position, so it comes out right again only if
    // both the prop and its child are put back.
    const glm::vec3 top = prop->find("Top")->transform().position();
    engine::Transform& section = gm->sections[0]->transform();
    const glm::quat sectionTurn = section.rotation();
    // From here the stage is disturbed in several ways: a moved prop, a turned section, a scaled
    // child, a group shrunk to nothing and a hidden section.
    prop->transform().setPosition({5, 5, 5});
    section.setEulerAngles({10, 20, 30});
    prop->find("Top")->transform().setLocalScale(glm::vec3(3));
    engine::GameObject* group = gm->sections[0]->gameObject().find("Group");
    group->transform().setLocalScale(glm::vec3(0));
    gm->sections[0]->gameObject().setActive(false);  // as a shrink leaves it

    // With the file gone, a load that tried to read it would log an error, which is checked below.
    std::filesystem::remove(dir / "data/Map/default/1.txt");
    const size_t objects = eng.scene().objectCount();
    stamps.clear();
    load(1);
    EXPECT_TRUE(stamps.empty()) << "no object created";
    EXPECT_EQ(eng.scene().objectCount(), objects);
    EXPECT_FALSE(logged("Error while retrieving stage data")) << "the file was not read";
    EXPECT_EQ(gm->environment.get(), root);
    EXPECT_TRUE(engine::approxEqual(prop->transform().position(), {0, 0, 0}));
    EXPECT_EQ(prop->find("Top")->transform().localScale(), glm::vec3(1));
    EXPECT_TRUE(engine::approxEqual(prop->find("Top")->transform().position(), top));
    EXPECT_EQ(group->transform().localScale(), glm::vec3(1));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_GT(std::abs(glm::dot(section.rotation(), sectionTurn)), 1 - 1e-6f) << "turned back";
    for (const auto& s : gm->sections) EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(gm->currSection, -1);
    EXPECT_EQ(overlay->totalSections, 2);
    eng.runFrames(15);
    EXPECT_EQ(gm->currSection, 0);

    // What moves after a restore is put back by the next one.
    prop->transform().setPosition({1, 2, 3});
    // A second restore must use the placements from the build, not those the object had when the
    // first restore ran.
    load(1);
    EXPECT_TRUE(engine::approxEqual(prop->transform().position(), {0, 0, 0}));
    EXPECT_TRUE(engine::approxEqual(prop->find("Top")->transform().position(), top));
}

TEST_F(LoadStageTest, ADifferentStageReplacesTheOldRoot) {
    writeStage(1, stage(2, 1));
    writeStage(2, stage(1, 2));
    load(1);
    // References and not raw pointers, because they turn false when their object is destroyed and
    // can still be asked afterwards.
    const engine::Ref<engine::GameObject> oldRoot = gm->environment;
    const engine::Ref<engine::GameObject> oldProp = oldRoot->child(0);
    load(2);
    EXPECT_FALSE(oldRoot);
    EXPECT_FALSE(oldProp) << "everything below the old root went with it";
    ASSERT_TRUE(gm->environment);
    // One prop and two sections from the second file; nothing of the first stage's three objects
    // is left.
    EXPECT_EQ(gm->environment->childCount(), 3u);
    EXPECT_EQ(gm->sections.size(), 2u);
    EXPECT_EQ(gm->currStage, 2);
}

TEST_F(LoadStageTest, UnreadableFileLeavesNoSectionsTellsNobodyAndIsReadAgainNextTime) {
    // No load would set -7, so finding it unchanged shows that the overlay was not told, not even
    // a count of 0.
    overlay->totalSections = -7;  // untouched unless the overlay is told
    load(9);
    EXPECT_TRUE(gm->sections.empty());
    EXPECT_EQ(overlay->totalSections, -7);
    // The stage number is taken over although its file could not be read.
    EXPECT_EQ(gm->currStage, 9);
    EXPECT_TRUE(logged("Error while retrieving stage data"));
    EXPECT_TRUE(logged("9.txt"));
    // More than the 15 frames after which a readable stage has entered its first section.
    eng.runFrames(20);
    EXPECT_EQ(gm->currSection, -1) << "no section entered";

    writeStage(9, stage(1, 1));
    load(9);
    EXPECT_EQ(gm->sections.size(), 1u) << "asking again reads the file again";
    EXPECT_EQ(overlay->totalSections, 1);
}

TEST_F(LoadStageTest, BrokenStageFilesAreReportedWithTheProblemAndNothingCrashesLater) {
    // A stage text and a piece of the message that must name what is wrong with it.
    struct Case {
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"l": "x", "ds": "1;Prefabs/Prop"})", "no \"objs\""},
        {R"({"objs": [], "ds": ""})", "the key map (ds) is empty"},
        {R"({"objs": [], "ds": "1Prefabs/Prop"})", "no ';'"},
        {R"({"objs": [], "ds": "one;Prefabs/Prop"})", "not an integer"},
        {R"({"objs": [{"k": 5}], "ds": "1;Prefabs/Prop"})", "objs[0] names key 5"},
        {R"({"objs": [{"k": "five"}], "ds": "1;Prefabs/Prop"})", "objs[0].k"},
        {R"({"objs": [)", "malformed JSON"},
        {R"({"objs": [{"k": 1}], "ds": "1;Prefabs/Missing"})", "no template at 'Prefabs/Missing'"},
        // Values the physics engine cannot hold are refused before anything is built.
        {R"({"objs": [{"k": 1, "s": {"x": 3e38, "y": 1000, "z": 1000}}], "ds": "1;Prefabs/Prop"})",
         "objs[0].s.x: 3e+38"},
        {R"({"objs": [{"k": 1}, {"k": 1, "p": {"x": 0, "y": 0, "z": -2e9}}], "ds": "1;Prefabs/Prop"})",
         "objs[1].p.z"},
    };
    // Each case is a stage of its own: a stage that was built is restored, not read again.
    int level = 10;
    for (const Case& c : cases) {
        // Emptied for each case, so that a message from an earlier case cannot satisfy the checks
        // of this one.
        logLines.clear();
        errorLines.clear();
        writeStage(++level, c.text);
        load(level);
        // The message has to name the file as well as the problem, so the two are looked for
        // separately.
        EXPECT_TRUE(loggedError(std::to_string(level) + ".txt")) << c.text;
        EXPECT_TRUE(loggedError(c.problem)) << c.text << "\n"
                                            << (logLines.empty() ? "" : logLines.back());
        EXPECT_TRUE(gm->sections.empty());
        // The root exists even for a refused file, but it is empty, also when only the second
        // object is bad as in the last case.
        EXPECT_EQ(gm->environment->childCount(), 0u) << c.text;
    }
    // Stage 11 was the first broken case. Had the refused load counted as built, this one would
    // restore an empty stage and find no section.
    writeStage(11, stage(1, 1));
    load(11);
    EXPECT_EQ(gm->sections.size(), 1u) << "a refused file is read again";
}

// Loads that overlap, as when the screens start one on a return to the main menu while
// another still runs: the load started last builds or restores the stage as if it had been
// the only one, and the older one ends without touching the stage again.
TEST_F(LoadStageTest, ALoadStartedWhileAnotherRunsTakesOver) {
    writeStage(1, stage(12, 1));  // waits twice while it builds its props
    writeStage(2, stage(3, 2));
    writeStage(3, stage(11, 2));
    struct Case {
        int first, second;
        // Decides how far the first load runs before the second starts: until the root has a
        // child, or not a single frame.
        bool halfBuilt;  // the first one has built some objects (else it waits before that)
        size_t objects, sections;
    };
    // The order matters, as each case starts from the stage the one before it left. The second
    // case restores only because the first ended on stage 2. The object counts are props plus
    // sections: 3 + 2 = 5 for stage 2 and 12 + 1 = 13 for stage 1.
    const Case cases[] = {
        {1, 2, false, 5, 2},   // two in a row, the first one waiting for its file
        {2, 2, false, 5, 2},   // a restore while another restore waits
        {2, 1, false, 13, 1},  // a rebuild while a restore waits
        {3, 2, true, 5, 2},    // a different stage while the first is half built
        {1, 1, true, 13, 1},   // the same stage while it is half built: no restore of half a stage
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.first) + " then " + std::to_string(c.second);
        const engine::TaskHandle older = engine::startTask(*gm, gm->LoadStage(c.first));
        // Stops at the first frame that shows a built object. Stages 1 and 3 have more than ten
        // props and so wait twice, which leaves the load unfinished at that point.
        if (c.halfBuilt)
            for (int i = 0; i < 20 && gm->environment->childCount() == 0; ++i) eng.frame();
        ASSERT_TRUE(engine::isTaskRunning(older)) << what;
        if (c.halfBuilt) {
            ASSERT_GT(gm->environment->childCount(), 0u) << what;
        }
        // Started on another owner than the first load, so the takeover cannot depend on both
        // belonging to the same object.
        const engine::TaskHandle newer = engine::startTask(*ui, gm->LoadStage(c.second));
        // The limit turns a load that never ends into a failure instead of a hanging test.
        for (int i = 0; i < 200 && (engine::isTaskRunning(older) || engine::isTaskRunning(newer));
             ++i)
            eng.frame();
        ASSERT_FALSE(engine::isTaskRunning(older) || engine::isTaskRunning(newer)) << what;

        // Counts the roots by name, since gm->environment alone would not reveal a second one left
        // behind by the older load.
        int roots = 0;
        for (engine::GameObject* r : eng.scene().roots()) roots += r->name() == "Environment";
        EXPECT_EQ(roots, 1) << what;
        ASSERT_TRUE(gm->environment) << what;
        EXPECT_EQ(gm->environment->childCount(), c.objects) << what;
        EXPECT_EQ(gm->sections.size(), c.sections) << what;
        EXPECT_EQ(gm->currStage, c.second) << what;
        EXPECT_EQ(overlay->shownLevel, c.second) << what;
        EXPECT_EQ(overlay->totalSections, int(c.sections)) << what;
        eng.runFrames(15);
        EXPECT_EQ(gm->currSection, 0) << what << ": the first section is entered once";
        EXPECT_TRUE(gm->sections[0]->gameObject().activeSelf()) << what;
    }
}

// Each built object, depth first: name, activity, world position, components.
std::string describe(const engine::GameObject& go) {
    // Positions are written with the six decimals of to_string, so two stages compare equal as
    // text only if they agree to that precision.
    const glm::vec3 p = go.transform().position();
    std::string out = go.name() + (go.activeSelf() ? " on " : " off ") + std::to_string(p.x) + "," +
                      std::to_string(p.y) + "," + std::to_string(p.z) + " " +
                      std::to_string(go.components().size()) + " {";
    for (const engine::GameObject* child : go.children()) out += describe(*child);
    return out + "}";
}

// A stage whose instances PrefetchStage built ahead (all of them, or some when the load begins
// meanwhile) is the stage a build from the file alone makes: the same objects, placements,
// sections and snapshot, their hooks run in the same frames of the load (a wait after every
// fifth prop), and nothing built ahead is seen before then.
TEST_F(LoadStageTest, AStageBuiltAheadEqualsOneBuiltFromItsFile) {
    writeStage(1, stage(7, 2));
    load(1);
    // The yardstick comes from a stage built from its file alone. The later stages have the same
    // content under other numbers, so they are built and not restored.
    const std::string expected = describe(*gm->environment);
    const size_t objects = eng.scene().objectCount();
    std::vector<uint64_t> pattern;
    // Steps are kept relative to the first object, because the absolute step count differs from
    // load to load.
    for (const uint64_t s : stamps) pattern.push_back(s - stamps[0]);
    ASSERT_EQ(pattern.size(), 9u);

    // 200 frames let the building ahead finish; 4 frames let the load begin early, whatever is
    // ready by then.
    for (const int prefetchFrames : {200, 4}) {
        const int level = prefetchFrames == 200 ? 2 : 3;
        writeStage(level, stage(7, 2));
        // Both are cleared before the building ahead starts, so that the counts below belong to
        // this round alone.
        stamps.clear();
        StepStamp::made = 0;
        const engine::TaskHandle ahead = engine::startTask(*gm, gm->PrefetchStage(level));
        for (int i = 0; i < prefetchFrames && engine::isTaskRunning(ahead); ++i) eng.frame();
        const int madeAhead = StepStamp::made;
        if (prefetchFrames == 200) {
            EXPECT_FALSE(engine::isTaskRunning(ahead));
            EXPECT_EQ(madeAhead, 9) << "every instance built ahead";
        }
        // The constructors have run but awake has not, so a component's work begins only when the
        // load places its object.
        EXPECT_TRUE(stamps.empty()) << "no hook runs ahead";
        // The stage shown so far has the same number of objects as the first one, so the count
        // serves in both rounds.
        EXPECT_EQ(eng.scene().objectCount(), objects) << "nothing built ahead is in the scene";

        load(level);
        EXPECT_FALSE(engine::isTaskRunning(ahead)) << "a load ends the building ahead";
        if (prefetchFrames == 200) {
            // Still 9 after the load, as before it: no instance was made a second time.
            EXPECT_EQ(StepStamp::made, 9) << "every instance taken";
        }
        EXPECT_EQ(describe(*gm->environment), expected) << prefetchFrames;
        ASSERT_EQ(stamps.size(), 9u);
        // Taking ready instances must not shorten the load's rhythm: the first five objects share
        // a step and the other four wake one step later.
        for (size_t i = 0; i < stamps.size(); ++i)
            EXPECT_EQ(stamps[i] - stamps[0], pattern[i]) << prefetchFrames << " object " << i;
        ASSERT_EQ(gm->sections.size(), 2u);
        EXPECT_FALSE(gm->sections[1]->gameObject().activeSelf());

        // The snapshot covers the instances built ahead: a restore puts them back.
        engine::GameObject* prop = gm->environment->child(2);
        const glm::vec3 start = prop->transform().position();
        prop->transform().setPosition({9, 9, 9});
        // The same stage again, so this is a restore.
        load(level);
        EXPECT_TRUE(engine::approxEqual(prop->transform().position(), start)) << prefetchFrames;
    }
}

// A stage file that changed after it was read ahead is built as it reads now.
TEST_F(LoadStageTest, AStageFileChangedAfterItWasReadAheadIsBuiltAsItStandsNow) {
    writeStage(5, stage(3, 1));
    const engine::TaskHandle ahead = engine::startTask(*gm, gm->PrefetchStage(5));
    for (int i = 0; i < 200 && engine::isTaskRunning(ahead); ++i) eng.frame();
    ASSERT_FALSE(engine::isTaskRunning(ahead));
    writeStage(5, stage(4, 2));
    load(5);
    // Four props and two sections from the new text; the text read ahead would give 3 + 1 = 4.
    EXPECT_EQ(gm->environment->childCount(), 6u);
    EXPECT_EQ(gm->sections.size(), 2u);
    // The fourth prop of the new text at x = 3. In the old text the fourth object was the section
    // at x = 0.
    EXPECT_FLOAT_EQ(gm->environment->child(3)->transform().position().x, 3.0f);
}

// An empty list is valid, unlike an unreadable file: the overlay is told 0 and not left alone.
TEST_F(LoadStageTest, EmptyObjectListBuildsNothingAndTellsTheOverlayZero) {
    writeStage(4, R"({"objs": [], "ds": "1;Prefabs/Prop"})");
    load(4);
    EXPECT_EQ(gm->environment->childCount(), 0u);
    EXPECT_EQ(overlay->totalSections, 0);
    eng.runFrames(20);
    EXPECT_EQ(gm->currSection, -1);
}

TEST_F(LoadStageTest, OneSectionStageIsWonHalfASecondAfterItsLastCatch) {
    writeStage(1, stage(0, 1));
    load(1);
    eng.runFrames(40);
    ASSERT_EQ(gm->currSection, 0);
    // The section template allows one ball, so a single catch completes it.
    gm->ballCatch = 1;
    gm->NextSection();
    EXPECT_EQ(overlay->finishedSections, 1);
    EXPECT_EQ(gm->ballCatch, 0);
    // Half a second is 15 frames at 30 a second: after 14 the win must not show yet, and the next
    // frame brings it.
    eng.runFrames(14);
    EXPECT_NE(ui->CURRSTATE, Enums::UISTATE::WIN);
    eng.frame();
    EXPECT_EQ(ui->CURRSTATE, Enums::UISTATE::WIN);
    EXPECT_EQ(gm->currSection, 0) << "stays on the last section";
    // A warning line, so only a debug build writes it.
    EXPECT_EQ(logged("Last Section! currSection >= sections Length!"), ZORVIK::isDebugBuild);
}

TEST_F(LoadStageTest, SectionLookups) {
    EXPECT_EQ(gm->GetCurrentSection(), nullptr) << "no sections";
    writeStage(1, stage(0, 2));
    load(1);
    EXPECT_EQ(gm->GetCurrentSection(), nullptr) << "currSection -1";
    EXPECT_EQ(gm->GetSection(-1), nullptr);
    EXPECT_EQ(gm->GetSection(2), nullptr);
    // With two sections, index 2 equals the count and still yields the last one, while 3 yields
    // null. GetSection has no such leeway and returns null for 2.
    gm->currSection = 2;  // one past the end reads the last section
    EXPECT_EQ(gm->GetCurrentSection(), &gm->sections[1]->gameObject());
    gm->currSection = 3;
    EXPECT_EQ(gm->GetCurrentSection(), nullptr);
}

}  // namespace

namespace {

TEST_F(LoadStageTest, RestoreStopsBodiesAndGivesBackTheirGravitySwitch) {
    writeTemplate("Prefabs/Floating", R"({"name": "Floating", "components": [
        {"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false}]})");
    // A height of 3000 thousandths is y = 3, with nothing below to stop a fall.
    writeStage(5, R"({"objs": [{"k": 1, "p": {"x": 0, "y": 3000, "z": 0},
        "s": {"x": 1000, "y": 1000, "z": 1000}}], "ds": "1;Prefabs/Floating"})");
    load(5);
    engine::RigidBody* body = gm->environment->child(0)->getComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    body->setUseGravity(true);  // as a ball's hit does
    eng.runFrames(20);
    // Makes sure the body really fell, as otherwise the restore would have nothing to undo.
    ASSERT_LT(body->transform().position().y, 2.5f) << "it fell";
    load(5);
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(body->velocity(), glm::vec3(0));
    // A body left with its gravity or some velocity would drift away from y = 3 within these
    // frames.
    eng.runFrames(10);
    EXPECT_NEAR(body->transform().position().y, 3.0f, 1e-3f) << "it floats where it started";
}

}  // namespace

namespace {

TEST(DeviceSettingsTest, TheControllerSetsUpTheDeviceWhenItFirstRuns) {
    struct Case {
        int memoryMB;
        int quality;
    };
    // 2048 and 2049 lie on either side of the limit: up to 2048 MB the quality level is 1, above
    // it 0. Every case has an engine of its own, so the controller runs for the first time each
    // time.
    for (const Case c : {Case{2048, 1}, Case{2049, 0}, Case{1024, 1}, Case{8192, 0}}) {
        engine::Engine eng;
        // Has to be set before the first frame, since that is when the controller chooses the
        // quality.
        engine::Application::overrideSystemMemoryMB(c.memoryMB);
        eng.addModule(std::make_unique<engine::TweenModule>());
        GameManager& gm = eng.scene().createObject("GameManager").addComponent<GameManager>();
        gm.specialFx.resize(2);
        // Set to the wrong value on purpose, so that the match below shows the controller has
        // written it.
        ZORVIK::isDebugBuild = !engine::Application::isDebugBuild();
        eng.frame();
        EXPECT_EQ(engine::Application::qualityLevel(), c.quality) << c.memoryMB << " MB";
        EXPECT_EQ(engine::Application::targetFrameRate(), 30);
        EXPECT_TRUE(engine::Application::screenNeverSleeps());
        EXPECT_FALSE(engine::Input::multiTouchEnabled());
        EXPECT_EQ(ZORVIK::isDebugBuild.value(), engine::Application::isDebugBuild());
        // One loaded entry for each of the two effects given above.
        EXPECT_EQ(gm.specialFxLoaded.size(), 2u);
    }
}

}  // namespace

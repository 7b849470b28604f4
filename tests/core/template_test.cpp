#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/task/frame_budget.h"
#include "platform/task/task.h"

using namespace engine;

namespace {

class Pointer : public Component {
  public:
    Ref<GameObject> target;
    std::vector<Ref<Pointer>> peers;
    int count = 7;
    float speed = 1.5f;
    glm::vec3 offset{0};
    std::string label = "none";
    bool awokeWithTarget = false;
    void readFields(FieldReader& r) override {
        r("target", target);
        r("peers", peers);
        r("count", count);
        r("speed", speed);
        r("offset", offset);
        r("label", label);
    }
    void awake() override { awokeWithTarget = bool(target); }
};
GLIMMET_REGISTER_COMPONENT(Pointer, "TestPointer");

// Names another template by path, as an animator names its controller.
class Holder : public Component {
  public:
    std::shared_ptr<const Template> other;
    void readFields(FieldReader& r) override { r("other", other); }
};
GLIMMET_REGISTER_COMPONENT(Holder, "TestHolder");
const bool kHolderReference =
    (registerTemplateReference("TestHolder", "other", typeid(Template)), true);

// Records its hooks as "<label>.<hook>" into one shared list.
class HookLog : public Component {
  public:
    static inline std::vector<std::string>* log = nullptr;
    std::string label = "?";
    void readFields(FieldReader& r) override { r("label", label); }

  protected:
    void note(const char* hook) {
        if (log) log->push_back(label + "." + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void onDisable() override { note("disable"); }
};
GLIMMET_REGISTER_COMPONENT(HookLog, "TestHookLog");

class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("glimmet-template-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "Prefabs");
        Resources::setRoot(dir);
        setLogSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override {
        setLogSink({});
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir / path).parent_path());
        std::ofstream(dir / (path + ".json")) << text;
        Resources::clearCache();
    }

    Engine eng;
    std::filesystem::path dir;
    std::vector<std::string> errors;
};

TEST_F(TemplateTest, InternalReferencesPointIntoEachOwnInstance) {
    write("Prefabs/Thing", R"({
        "name": "Thing", "tag": "Ball", "layer": "Environment", "position": [1, 2, 3],
        "components": [{"type": "TestPointer", "target": {"ref": "Arm/Hand"}, "count": 3,
                        "offset": [0, 1, 0], "label": "root",
                        "peers": [{"ref": ""}, {"ref": "Arm"}]}],
        "children": [{"name": "Arm", "scale": 2,
                      "components": [{"type": "TestPointer", "enabled": false}],
                      "children": [{"name": "Hand", "active": false}]}]
    })");
    const auto t = Resources::load<Template>("Prefabs/Thing");
    ASSERT_TRUE(t);
    GameObject* a = instantiate(*t);
    GameObject* b = instantiate(*t);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Thing(Clone)");
    EXPECT_EQ(a->tag(), "Ball");
    EXPECT_EQ(a->layer(), 8);
    for (GameObject* inst : {a, b}) {
        auto* p = inst->getComponent<Pointer>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->target.get(), inst->find("Arm/Hand"));
        EXPECT_TRUE(p->awokeWithTarget) << "references are set before awake";
        ASSERT_EQ(p->peers.size(), 2u);
        EXPECT_EQ(p->peers[0].get(), p);
        EXPECT_EQ(p->peers[1].get(), inst->find("Arm")->getComponent<Pointer>());
        EXPECT_FALSE(p->peers[1]->enabled());
        EXPECT_EQ(p->count, 3);
        EXPECT_FLOAT_EQ(p->speed, 1.5f) << "absent keys keep the field's value";
        EXPECT_EQ(p->label, "root");
        EXPECT_FALSE(inst->find("Arm/Hand")->activeSelf());
        EXPECT_EQ(inst->find("Arm")->transform().localScale(), glm::vec3(2));
    }
    EXPECT_NE(a->find("Arm"), b->find("Arm"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(TemplateTest, NestedTemplatesKeepTheirOwnReferencesAndTakeOverrides) {
    write("Prefabs/Leaf", R"({"name": "Leaf", "components": [{"type": "TestPointer",
                              "target": {"ref": "Tip"}}], "children": [{"name": "Tip"}]})");
    write("Prefabs/Tree", R"({"name": "Tree", "children": [
        {"template": "Prefabs/Leaf", "name": "Left", "position": [-1, 0, 0]},
        {"template": "Prefabs/Leaf", "name": "Right", "position": [1, 0, 0]}]})");
    GameObject* tree = instantiate(*Resources::load<Template>("Prefabs/Tree"));
    ASSERT_TRUE(tree);
    GameObject* left = tree->find("Left");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->getComponent<Pointer>()->target.get(), left->find("Tip"));
    EXPECT_EQ(tree->find("Right")->transform().localPosition(), glm::vec3(1, 0, 0));
}

// The tree, depth first: each object's name, tag, activity, placement and its components'
// types, labels and pointer targets (as paths inside the tree).
std::string describe(const GameObject& go, const GameObject& root) {
    std::string out = go.name() + " " + go.tag() + (go.activeSelf() ? " on " : " off ");
    const glm::vec3 p = go.transform().position(), s = go.transform().localScale();
    out += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(s.x) + " [";
    for (const auto& c : go.components()) {
        if (const auto* h = dynamic_cast<const HookLog*>(c.get())) out += "log:" + h->label + " ";
        if (const auto* t = dynamic_cast<const Pointer*>(c.get()))
            out += "ptr->" + (t->target ? t->target->path() : std::string("none")) + " ";
    }
    out += "] {";
    for (const GameObject* child : go.children()) out += describe(*child, root);
    return out + "}";
}

// An instance whose tree was built ahead is the one instantiate builds in its frame: the same
// tree, fields and references, hooks in the same order and only once it is instantiated, and
// its components after everything made before that (as if made then).
TEST_F(TemplateTest, APreparedInstanceEqualsOneBuiltWhenInstantiated) {
    write("Prefabs/Leaf", R"({"name": "Leaf", "components": [{"type": "TestHookLog",
        "label": "leaf"}, {"type": "TestPointer", "target": {"ref": "Tip"}}],
        "children": [{"name": "Tip", "components": [{"type": "TestHookLog", "label": "tip"}]}]})");
    write("Prefabs/Stage", R"({"name": "Stage", "tag": "Ball", "position": [1, 2, 3],
        "components": [{"type": "TestHookLog", "label": "root"}],
        "children": [
          {"template": "Prefabs/Leaf", "name": "Left", "position": [-1, 0, 0],
           "components": [{"type": "TestHookLog", "label": "left-extra"}]},
          {"name": "Off", "active": false, "scale": 2,
           "components": [{"type": "TestHookLog", "label": "off"}],
           "children": [{"name": "A", "components": [{"type": "TestPointer",
                                                      "target": {"ref": "Left/Tip"}}]},
                        {"name": "B", "position": [0, 1, 0]}]},
          {"template": "Prefabs/Leaf", "name": "Right", "position": [1, 0, 0]}]})");
    const auto t = Resources::load<Template>("Prefabs/Stage");
    ASSERT_TRUE(t);
    std::vector<std::string> direct, ahead;
    Scene& scene = eng.scene();
    GameObject& parent = scene.createObject("Parent");
    parent.transform().setPosition({0, 10, 0});

    HookLog::log = &direct;
    GameObject* built = instantiate(*t, &parent);
    eng.frame();
    ASSERT_TRUE(built);

    HookLog::log = &ahead;
    const size_t objectsBefore = scene.objectCount();
    // Built in parts, a frame between parts: the root; Left (a nested file) whole; Off alone,
    // then A and B (Off has several children); Right.
    InstancePreparation building(*t);
    int steps = 1;
    for (; !building.step(); ++steps) eng.frame();
    EXPECT_EQ(steps, 6);
    PreparedInstance prepared = building.take();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared.path(), "Prefabs/Stage");
    eng.frame();
    EXPECT_TRUE(ahead.empty()) << "a prepared tree runs no hook, not even across frames";
    EXPECT_EQ(scene.objectCount(), objectsBefore);
    EXPECT_EQ(scene.findObjectsOfType<HookLog>(true).size(), 7u) << "nor is it found";
    GameObject& later = scene.createObject("Later");
    auto& laterLog = static_cast<HookLog&>(later.attach(std::make_unique<HookLog>()));
    eng.frame();
    ahead.clear();

    GameObject* instance = instantiate(std::move(prepared), &parent);
    eng.frame();
    ASSERT_TRUE(instance);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(instantiate(std::move(prepared)), nullptr) << "a tree is instantiated once";
    EXPECT_EQ(instance->parent(), &parent);
    EXPECT_EQ(describe(*instance, *instance), describe(*built, *built));
    EXPECT_EQ(instance->find("Left")->getComponent<Pointer>()->target.get(),
              instance->find("Left/Tip"));
    EXPECT_EQ(instance->find("Off/A")->getComponent<Pointer>()->target.get(),
              instance->find("Left/Tip"))
        << "references across parts resolve within the tree";
    EXPECT_EQ(ahead, direct);
    EXPECT_EQ(scene.objectCount(), objectsBefore + 1 + 8);
    const std::vector<HookLog*> order = scene.findObjectsOfType<HookLog>(true);
    ASSERT_EQ(order.size(), 15u);
    EXPECT_EQ(order[7], &laterLog) << "registered when instantiated, after what came before";
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(order[8 + i]->label, order[i]->label);
    EXPECT_TRUE(errors.empty());
    HookLog::log = nullptr;
}

// The template's tree prepared whole, with no frames between its parts.
PreparedInstance prepareWhole(const Template& source) {
    InstancePreparation building(source);
    while (!building.step()) {
    }
    return building.take();
}

// Preparations over frames that share a budget take its objects of each frame between them,
// one part at the least: with no share at all, one part a frame goes ahead, whoever's; with a
// generous one, everything is built at once. Either way the tree is the one built at once.
TEST_F(TemplateTest, PreparationsOverFramesShareTheFramesBudget) {
    write("Prefabs/Row", R"({"name": "Row", "components": [{"type": "TestPointer",
        "target": {"ref": "C"}}], "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]})");
    const auto t = Resources::load<Template>("Prefabs/Row");
    ASSERT_TRUE(t);
    GameObject& hostObject = eng.scene().createObject("Host");
    Component& host = hostObject.attach(std::make_unique<Pointer>());
    eng.frame();
    GameObject* direct = instantiate(*t);
    ASSERT_TRUE(direct);

    struct Case {
        const char* name;
        size_t share;  // objects a frame
        int frames;
    };
    // Two trees of four parts of one object each (the root, then A, B and C), both started in
    // the same frame: eight parts at one, two or all of them a frame.
    for (const Case c : {Case{"no share", 0, 7}, Case{"two objects a frame", 2, 3},
                         Case{"a generous share", 1000, 0}}) {
        SCOPED_TRACE(c.name);
        FrameBudget budget(c.share);
        PreparedInstance first, second;
        startTask(host, prepareOverFrames(*t, budget, first));
        startTask(host, prepareOverFrames(*t, budget, second));
        int frames = 0;
        for (; (!first || !second) && frames < 20; ++frames) eng.frame();
        EXPECT_EQ(frames, c.frames);
        for (PreparedInstance* p : {&first, &second}) {
            GameObject* built = instantiate(std::move(*p));
            ASSERT_TRUE(built);
            EXPECT_EQ(describe(*built, *built), describe(*direct, *direct));
            EXPECT_EQ(built->getComponent<Pointer>()->target.get(), built->find("C"));
        }
    }
    EXPECT_TRUE(errors.empty());
}

// The game's shared budget belongs to its run: a run that spent a frame's share leaves the
// same frame of the next run untouched.
TEST(FrameBudgetTest, TheSharedBudgetStartsAfreshInEachRun) {
    uint64_t spentFrame = 0;
    {
        Engine first;
        first.frame();
        spentFrame = Time::frameCount();
        FrameBudget::buildingAhead().spend(FrameBudget::kObjectsPerFrame);
        ASSERT_TRUE(FrameBudget::buildingAhead().spent());
    }
    Engine second;
    while (Time::frameCount() < spentFrame) second.frame();
    ASSERT_EQ(Time::frameCount(), spentFrame);
    FrameBudget::buildingAhead().spend(1);
    EXPECT_FALSE(FrameBudget::buildingAhead().spent());
}

// Dropped unused, a prepared tree leaves nothing and runs no hook; a template that cannot be
// built prepares nothing, with the one error line instantiate would give.
TEST_F(TemplateTest, APreparedInstanceDroppedOrFailedLeavesNothing) {
    std::vector<std::string> hooks;
    HookLog::log = &hooks;
    write("Prefabs/Good", R"({"name": "Good", "components": [{"type": "TestHookLog"}],
        "children": [{"name": "Kid", "components": [{"type": "TestHookLog"}]}]})");
    { const PreparedInstance unused = prepareWhole(*Resources::load<Template>("Prefabs/Good")); }
    write("Prefabs/Bad", R"({"name": "X", "children": [{"name": "Y", "components": [
        {"type": "TestPointer", "target": {"ref": "Nowhere"}}]}]})");
    PreparedInstance bad = prepareWhole(*Resources::load<Template>("Prefabs/Bad"));
    EXPECT_FALSE(bad);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/Bad"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no object at 'Nowhere'"), std::string::npos) << errors[0];
    EXPECT_EQ(instantiate(std::move(bad)), nullptr);
    {
        InstancePreparation building(*Resources::load<Template>("Prefabs/Bad"));
        while (!building.step()) {
        }
        EXPECT_FALSE(building.take());
        ASSERT_EQ(errors.size(), 2u) << "built in parts, it fails with the same one line";
        EXPECT_EQ(errors[1], errors[0]);
    }
    {
        InstancePreparation unfinished(*Resources::load<Template>("Prefabs/Good"));
        unfinished.step();
    }
    eng.frame();
    EXPECT_EQ(eng.scene().objectCount(), 0u);
    EXPECT_TRUE(hooks.empty());
    HookLog::log = nullptr;
}

TEST_F(TemplateTest, MalformedTemplatesAreReportedOnceAndLeaveNothing) {
    struct Case {
        const char* text;
        const char* expected;  // part of the one error line
    };
    const Case cases[] = {
        {R"({"name": "X", "components": [{"type": "TestPointer", "count": "three"}]})",
         "/components/0/count: expected an integer"},
        {R"({"name": "X", "components": [{"type": "NoSuchType"}]})",
         "/components/0/type: unknown component type 'NoSuchType'"},
        {R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "TestPointer",
            "target": {"ref": "Nowhere"}}]}]})",
         "/children/0/components/0/target: no object at 'Nowhere'"},
        {R"({"name": "X", "colour": 3})", "/colour: unknown key"},
        {R"({"name": "X", "components": [{"type": "TestPointer", "spede": 3}]})",
         "/components/0/spede: unknown field of TestPointer"},
        // A component of many keys is read the same way as one of a few.
        {R"({"name": "X", "components": [{"type": "TestPointer", "count": 2, "k01": 1, "k02": 1,
            "k03": 1, "k04": 1, "k05": 1, "k06": 1, "k07": 1, "k08": 1, "k09": 1, "k10": 1,
            "k11": 1, "k12": 1}]})",
         "/components/0/k01: unknown field of TestPointer"},
        {R"({"name": "X", "children": [{"template": "Prefabs/Missing"}]})",
         "template 'Prefabs/Missing' not found"},
    };
    for (const Case& c : cases) {
        write("Prefabs/Bad", c.text);
        errors.clear();
        const auto t = Resources::load<Template>("Prefabs/Bad");
        ASSERT_TRUE(t);
        EXPECT_EQ(instantiate(*t), nullptr);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_NE(errors[0].find("Prefabs/Bad"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        eng.frame();
        EXPECT_EQ(eng.scene().objectCount(), 0u) << c.text;
    }
    write("Prefabs/Broken", "{ not json");
    errors.clear();
    EXPECT_FALSE(Resources::load<Template>("Prefabs/Broken"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/Broken"), std::string::npos);
}

// `levels` objects, each the one child of the one before; the innermost holds `inner`.
std::string chain(int levels, const std::string& inner = "") {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    text += inner;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

// A build walks the tree by recursion and makes every object it describes, so a file (or a
// chain of files) that nests too deep or fans out too wide is refused, with the file named,
// before it can exhaust the stack or the memory.
TEST_F(TemplateTest, TreesBeyondTheBoundsAreRefusedNamingTheFile) {
    write("Prefabs/Deepest", chain(64));
    ASSERT_NE(instantiate(*Resources::load<Template>("Prefabs/Deepest")), nullptr);
    eng.scene().destroyImmediate(*eng.scene().roots().front());
    EXPECT_TRUE(errors.empty());

    // Fan-out: each level places four copies of the next, 4^12 objects in all.
    for (int level = 0; level < 12; ++level) {
        const std::string next = R"({"template": "Prefabs/Fan)" + std::to_string(level + 1) + "\"}";
        write("Prefabs/Fan" + std::to_string(level), R"({"name": "F", "children": [)" + next + "," +
                                                         next + "," + next + "," + next + "]}");
    }
    write("Prefabs/Fan12", R"({"name": "Leaf"})");
    write("Prefabs/Inner", chain(40));

    struct Case {
        std::string file;
        std::string text;  // empty: written above
        const char* expected;
    };
    const Case cases[] = {
        {"Prefabs/Deeper", chain(65), "objects nested more than 64 deep"},
        {"Prefabs/Abyss", chain(20000), "objects nested more than 64 deep"},
        {"Prefabs/Across", chain(40, R"({"template": "Prefabs/Inner"})"),
         "objects nested more than 64 deep"},
        {"Prefabs/Fan0", "", "more than 10000 objects in one build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.text.empty()) write(c.file, c.text);
        errors.clear();
        const auto t = Resources::load<Template>(c.file);
        ASSERT_TRUE(t);
        EXPECT_EQ(instantiate(*t), nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("template '" + c.file + "'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
        eng.frame();
        EXPECT_EQ(eng.scene().objectCount(), 0u);
    }
}

// A template loaded in the background brings what its components name, two levels down, so
// that building it reads no file; a named file that does not load is left to the build to
// report, once, as without the read-ahead.
TEST_F(TemplateTest, ABackgroundLoadBringsTheResourcesItsComponentsName) {
    write("Prefabs/Tile", R"({"name": "Tile", "components": [{"type": "TestHolder",
                                                             "other": "Prefabs/Leaf"}]})");
    write("Prefabs/Leaf", R"({"name": "Leaf"})");
    write("Prefabs/Screen", R"({"name": "Screen", "children": [{"name": "Panel",
        "components": [{"type": "TestHolder", "other": "Prefabs/Tile"}]}]})");
    write("Prefabs/Broken", R"({"name": "Broken", "components": [{"type": "TestHolder",
                                                                 "other": "Prefabs/Missing"}]})");
    auto screen = Resources::loadAsync<Template>("Prefabs/Screen");
    auto broken = Resources::loadAsync<Template>("Prefabs/Broken");
    while (!screen.isDone() || !broken.isDone()) eng.frame();
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::filesystem::remove(dir / "Prefabs/Tile.json");
    std::filesystem::remove(dir / "Prefabs/Leaf.json");

    GameObject* built = instantiate(*screen.result());
    ASSERT_TRUE(built);
    const auto* holder = built->find("Panel")->getComponent<Holder>();
    ASSERT_TRUE(holder->other);
    EXPECT_EQ(holder->other->path, "Prefabs/Tile");
    GameObject* tile = instantiate(*holder->other);
    ASSERT_TRUE(tile && tile->getComponent<Holder>()->other);
    EXPECT_TRUE(errors.empty()) << errors.front();

    EXPECT_FALSE(instantiate(*broken.result()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/Missing"), std::string::npos) << errors[0];
}

TEST_F(TemplateTest, PathsThatLeaveTheResourceRootNeverLoad) {
    std::ofstream(dir.parent_path() / "outside.json") << "{}";
    EXPECT_FALSE(Resources::load<TextAsset>("../outside"));
    EXPECT_FALSE(Resources::load<TextAsset>("/etc/passwd"));
    EXPECT_FALSE(Resources::isSafePath("Prefabs/../../x"));
    EXPECT_TRUE(Resources::isSafePath("Prefabs/Player/Balls/Ball"));
    std::filesystem::remove(dir.parent_path() / "outside.json");
}

TEST_F(TemplateTest, SceneFileReferencesAcrossRoots) {
    std::ofstream(dir / "scene.json") << R"({"objects": [
        {"name": "Camera"},
        {"name": "Manager", "components": [{"type": "TestPointer", "target": {"ref": "Camera"}}]}
    ]})";
    ASSERT_TRUE(loadSceneFile(dir / "scene.json"));
    GameObject* manager = eng.scene().find("Manager");
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->getComponent<Pointer>()->target.get(), eng.scene().find("Camera"));
    EXPECT_EQ(manager->name(), "Manager") << "scene objects are not clones";
}

// A lister reads nothing: it gets each plain field by address (references skipped), so that
// a tool edits the live component.
TEST(FieldListing, HandsOutThePlainFieldsByAddressAndReadsNothing) {
    Pointer p;
    BuildContext context;
    const nlohmann::json none = nlohmann::json::object();
    std::vector<std::string> keys;
    FieldReader lister(none, context, [&](std::string_view key, FieldAddress field) {
        keys.emplace_back(key);
        if (auto* count = std::get_if<int*>(&field)) **count = 42;
        if (auto* offset = std::get_if<glm::vec3*>(&field)) (*offset)->y = 2.0f;
    });
    p.readFields(lister);
    EXPECT_EQ(keys, (std::vector<std::string>{"count", "speed", "offset", "label"}));
    EXPECT_EQ(p.count, 42);
    EXPECT_EQ(p.offset.y, 2.0f);
    EXPECT_EQ(p.speed, 1.5f);
    EXPECT_EQ(p.label, "none");
    EXPECT_TRUE(context.error.empty());
    EXPECT_TRUE(context.deferred.empty());
}

}  // namespace

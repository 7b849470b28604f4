/*
 * Follows a stage from its text to a loaded environment. parseKeyMap splits the "ds" string into a
 * map from key to template path, engine::readRecord fills an E_Environment from JSON, and
 * readStageFile does both and also refuses placements outside its bounds. Output of makeStageFile
 * is read back through the same calls, so the description tool and the game have to agree on the
 * format. Positions, rotations and scales are stored in thousandths, which is why 1.5 shows up as
 * 1500. The last test covers the list of scene objects that an environment records through
 * snapshot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/engine.h"
#include "platform/storage/record_json.h"
#include "stage/key_map.h"
#include "stage/stage_file.h"
#include "stage/stage_records.h"
#include "stage_description.h"

namespace {

TEST(KeyMapTest, EntriesKeysAndPaths) {
    struct Case {
        const char* ds;
        std::map<int, std::string> expected;
    };
    const Case cases[] = {
        {"1;Prefabs/A|2;Prefabs/B", {{1, "Prefabs/A"}, {2, "Prefabs/B"}}},
        {"4;A|4;B", {{4, "B"}}},                         // a repeated key takes the later path
        {"4;A;B", {{4, "A"}}},                           // only the text up to a second ';'
        {" +7 ;  Prefabs/C  ", {{7, "  Prefabs/C  "}}},  // spaces around the key; path as written
        {"-3;X", {{-3, "X"}}},
    };
    for (const Case& c : cases) {
        const KeyMapResult r = parseKeyMap(c.ds);
        EXPECT_TRUE(r.ok()) << c.ds << ": " << r.error;
        EXPECT_EQ(r.dicts, c.expected) << c.ds;
    }
    // parseKeyMap leaves the spaces around a path in place, so code that wants the bare path has
    // to pass it through trimmed, which takes spaces and tabs off both ends.
    EXPECT_EQ(trimmed("  Prefabs/C \t"), "Prefabs/C");
}

TEST(KeyMapTest, MalformedMapsNameTheEntry) {
    struct Case {
        const char* ds;
        const char* problem;
    };
    // Entries count from 0, and an empty piece still takes a number: "1;A||2;B" splits into "1;A",
    // "" and "2;B", so the message names entry 1. A '|' at either end leaves an empty entry in the
    // same way.
    const Case cases[] = {
        {"", "empty"},
        {"1;A||2;B", "entry 1 \"\": empty entry"},
        {"|1;A", "entry 0 \"\": empty entry"},
        {"1;A|", "entry 1 \"\": empty entry"},
        {"1;A|2B", "entry 1 \"2B\": no ';'"},
        {"x;A", "entry 0 \"x;A\": the key is not an integer"},
        {"1.5;A", "not an integer"},
    };
    for (const Case& c : cases) {
        const KeyMapResult r = parseKeyMap(c.ds);
        EXPECT_FALSE(r.ok()) << c.ds;
        EXPECT_NE(r.error.find(c.problem), std::string::npos) << c.ds << " -> " << r.error;
    }
}

TEST(StageRecordTest, ReadsKeysKeepsStartValuesAndIgnoresExtras) {
    E_Environment env;
    // Copied before the read, because a "_dt" in the text would be written over the stamp in the
    // same object.
    const std::string stamp = env._dt;
    const auto r = engine::readRecord(
        R"({"l": "Meadow", "extra": [1, 2], "objs": [{"k": 2, "p": {"x": 1500, "y": 0, "z": -500},
            "s": {"x": 1000, "y": 1000, "z": 1000}, "zz": true}], "ds": "2;Prefabs/A"})",
        env);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(env.l, "Meadow");
    EXPECT_EQ(env._dt, stamp) << "a missing _dt keeps the creation stamp";
    ASSERT_EQ(env.objs.size(), 1u);
    EXPECT_EQ(env.objs[0].k, 2);
    // The object gives no "r", so its rotation stays at the starting value of zero.
    EXPECT_FLOAT_EQ(env.objs[0].r.x, 0.0f);
    EXPECT_FLOAT_EQ(env.objs[0].p.x, 1500.0f);
    // Two empty strings would also compare equal above, so this shows that there was a stamp to
    // keep.
    EXPECT_FALSE(stamp.empty());
}

TEST(StageRecordTest, DescriptionToolWritesWhatTheGameReads) {
    const StageFileResult file = makeStageFile(R"({"label": "T", "objects": [
        {"template": "Prefabs/Sections/A", "position": [1.5, 0, -0.5]},
        {"template": "Prefabs/Props/Barrel", "position": [0, 0, 2], "rotation": [0, 90, 0],
         "scale": 2},
        {"template": "Prefabs/Sections/A", "position": [0, 0, 12.25]}]})");
    ASSERT_TRUE(file.ok()) << file.error;
    E_Environment env;
    ASSERT_TRUE(engine::readRecord(file.text, env).ok());
    const KeyMapResult keys = parseKeyMap(env.ds);
    ASSERT_TRUE(keys.ok()) << keys.error;
    ASSERT_EQ(env.objs.size(), 3u);
    // The tool picks the key numbers itself, so the test looks the path up through the map and
    // does not expect a certain number.
    EXPECT_EQ(keys.dicts.at(env.objs[0].k), "Prefabs/Sections/A");
    EXPECT_EQ(env.objs[2].k, env.objs[0].k) << "one key per template";
    EXPECT_FLOAT_EQ(env.objs[0].p.x, 1500);
    EXPECT_FLOAT_EQ(env.objs[0].p.z, -500);
    // The scale was given as the single number 2, which the tool spreads over the axes, giving 2 *
    // 1000 = 2000 for y.
    EXPECT_FLOAT_EQ(env.objs[1].s.y, 2000);
    EXPECT_FLOAT_EQ(env.objs[1].r.y, 90000);
    EXPECT_FLOAT_EQ(env.objs[2].p.z, 12250);

    // A '|' inside a path would split its key map entry in two when read back, so the tool has to
    // refuse it. The next object has no template and so nothing to map a key to.
    EXPECT_FALSE(makeStageFile(R"({"objects": [{"template": "A|B"}]})").ok());
    EXPECT_FALSE(makeStageFile(R"({"objects": [{"position": [0, 0, 0]}]})").ok());
}

TEST(StageFileTest, ReadsTheRecordAndItsKeyMapInOneGo) {
    const StageFileRead read = readStageFile(
        R"({"l": "Meadow", "objs": [{"k": 2, "p": {"x": 1500, "y": 0, "z": -500}}],
            "ds": "2; Prefabs/A |3;Prefabs/B"})",
        "/Map/default/1.txt");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_TRUE(read.environment);
    EXPECT_EQ(read.environment->l, "Meadow");
    ASSERT_EQ(read.environment->objs.size(), 1u);
    EXPECT_FLOAT_EQ(read.environment->objs[0].p.x, 1500) << "still in thousandths";
    EXPECT_EQ(read.environment->dicts,
              (std::map<int, std::string>{{2, " Prefabs/A "}, {3, "Prefabs/B"}}));
    // Reading fills in data only; entries here come from calls to snapshot.
    EXPECT_TRUE(read.environment->sceneObjects.empty());
}

TEST(StageFileTest, RefusesWhatCannotBeBuiltNamingTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Two layers refuse numbers. 1e39 does not fit a float, whose largest value is about 3.4e38,
    // so the record reader rejects it. 3e38 does fit and gets as far as the check of the placement
    // bounds, whose message says "lies outside".
    const Case cases[] = {
        {R"({"objs": [{"k": 1})", "malformed JSON"},
        {"", "malformed JSON"},
        {"[1, 2]", "not one JSON object"},
        {R"({"ds": "1;A"})", "no \"objs\" list"},
        {R"({"objs": [], "ds": ""})", "the key map (ds) is empty"},
        {R"({"objs": [], "ds": "1;A|"})", "key map entry 1"},
        {R"({"objs": [{"k": "one"}], "ds": "1;A"})", "objs[0].k: expected integer"},
        {R"({"objs": {}, "ds": "1;A"})", "objs: expected array"},
        {R"({"objs": [{"k": 1, "p": {"x": 1e39}}], "ds": "1;A"})",
         "objs[0].p.x: number out of range"},
        // Placements the physics engine cannot hold.
        {R"({"objs": [{"k": 1, "s": {"x": 1000, "y": 3e38, "z": 1000}}], "ds": "1;A"})",
         "objs[0].s.y: 3e+38 lies outside"},
        {R"({"objs": [{"k": 1}, {"k": 1, "p": {"x": 0, "y": 0, "z": -2000000}}], "ds": "1;A"})",
         "objs[1].p.z: -2e+06 lies outside"},
        {R"({"objs": [{"k": 1, "r": {"x": 0, "y": 0, "z": 4e6}}], "ds": "1;A"})", "objs[0].r.z"},
        {R"({"objs": [{"k": 1, "s": {"x": -200000, "y": 0, "z": 0}}], "ds": "1;A"})",
         "objs[0].s.x"},
    };
    for (const Case& c : cases) {
        const StageFileRead read = readStageFile(c.text, "/Map/default/7.txt");
        EXPECT_FALSE(read.ok()) << c.text;
        // A refused file yields no environment at all, so a caller can't go on with a half-filled
        // one.
        EXPECT_FALSE(read.environment) << c.text;
        // rfind with position 0 matches only at the very start, so the message has to open with
        // the file's name.
        EXPECT_EQ(read.error.rfind("stage file /Map/default/7.txt: ", 0), 0u) << read.error;
        EXPECT_NE(read.error.find(c.problem), std::string::npos) << c.text << " -> " << read.error;
    }
    // The bounds themselves are still good: a kilometre away, ten turns, a hundred times.
    EXPECT_TRUE(readStageFile(R"({"objs": [{"k": 1, "p": {"x": -1000000, "y": 0, "z": 1000000},
        "r": {"x": 3600000, "y": 0, "z": 0}, "s": {"x": 100000, "y": 0, "z": -100000}}],
        "ds": "1;A"})",
                              "f")
                    .ok());
}

TEST(StageFileTest, EveryShippedStageReads) {
    int files = 0;
    const auto folder = std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "data/Map/default";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ostringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        const StageFileRead read = readStageFile(text.str(), entry.path().filename().string());
        EXPECT_TRUE(read.ok()) << read.error;
        ++files;
    }
    // An empty folder would run the loop zero times and pass, so the count has a lower limit.
    EXPECT_GE(files, 3);
}

}  // namespace

namespace {

TEST(StageSnapshotTest, OneEntryPerObjectInTheOrderFirstRecordedEvenWhenSlotsAreReused) {
    engine::Engine engine;
    engine::Scene& scene = engine.scene();
    E_Environment env;
    engine::GameObject& a = scene.createObject("A");
    engine::GameObject& b = scene.createObject("B", &a);
    a.transform().setPosition({1, 0, 0});
    env.snapshot(a);
    env.snapshot(b);
    // This moves the child B in the world too. B's entry was recorded earlier and must keep x = 1,
    // since an entry holds values and does not follow the object.
    a.transform().setPosition({2, 0, 0});
    env.snapshot(a);  // replaces A's entry, in its place
    ASSERT_EQ(env.sceneObjects.size(), 2u);
    EXPECT_EQ(env.sceneObjects[0].first.get(), &a);
    EXPECT_FLOAT_EQ(env.sceneObjects[0].second.p.x, 2);
    EXPECT_EQ(env.sceneObjects[1].first.get(), &b);
    EXPECT_FLOAT_EQ(env.sceneObjects[1].second.p.x, 1) << "B as recorded, below A at 1";
    // Objects made after B is gone may take its handle's slot: each is an object of its own.
    const uint32_t slotOfB = b.id().index;
    // The slot index was copied first because b refers to a destroyed object from here on.
    scene.destroyImmediate(b);
    bool reused = false;
    for (int i = 0; i < 4; ++i) {
        engine::GameObject& c = scene.createObject("C" + std::to_string(i));
        reused = reused || c.id().index == slotOfB;
        env.snapshot(c);
    }
    // Checks the test's own setup: if no new object had taken B's slot, the count below would say
    // nothing about reuse.
    EXPECT_TRUE(reused);
    // A, the destroyed B and four new objects make 6. B's entry stays in its place with an empty
    // handle, so the entries after it don't shift.
    EXPECT_EQ(env.sceneObjects.size(), 6u);
    EXPECT_FALSE(env.sceneObjects[1].first);
    env.clearSnapshot();
    // A was recorded before the clear, so it must now be added as new and not be taken for an
    // entry that already exists.
    env.snapshot(a);
    EXPECT_EQ(env.sceneObjects.size(), 1u);
}

}  // namespace

#include <gtest/gtest.h>

#include "platform/storage/record_json.h"
#include "stage/key_map.h"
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
    EXPECT_EQ(trimmed("  Prefabs/C \t"), "Prefabs/C");
}

TEST(KeyMapTest, MalformedMapsNameTheEntry) {
    struct Case {
        const char* ds;
        const char* problem;
    };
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
    EXPECT_FLOAT_EQ(env.objs[0].r.x, 0.0f);
    EXPECT_FLOAT_EQ(env.objs[0].p.x, 1500.0f);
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
    EXPECT_EQ(keys.dicts.at(env.objs[0].k), "Prefabs/Sections/A");
    EXPECT_EQ(env.objs[2].k, env.objs[0].k) << "one key per template";
    EXPECT_FLOAT_EQ(env.objs[0].p.x, 1500);
    EXPECT_FLOAT_EQ(env.objs[0].p.z, -500);
    EXPECT_FLOAT_EQ(env.objs[1].s.y, 2000);
    EXPECT_FLOAT_EQ(env.objs[1].r.y, 90000);
    EXPECT_FLOAT_EQ(env.objs[2].p.z, 12250);

    EXPECT_FALSE(makeStageFile(R"({"objects": [{"template": "A|B"}]})").ok());
    EXPECT_FALSE(makeStageFile(R"({"objects": [{"position": [0, 0, 0]}]})").ok());
}

}  // namespace

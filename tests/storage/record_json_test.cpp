/*
 * Checks the JSON reader and writer for records, which are structs whose fields() hands each key
 * and member to a visitor. The same fields() serves reading, salvaging and writing, so its order
 * becomes the key order of the output. Nested records and lists build up the key path that errors
 * name, such as objs[3].p.x. readRecord changes the record only if everything reads, while
 * salvageRecord keeps the fields that do.
 */
#include "platform/storage/record_json.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::readRecord;
using engine::writeRecord;

struct Vec {
    float x = 0, y = 0, z = 0;
    template <class V>
    void fields(V& v) {
        v("x", x);
        v("y", y);
        v("z", z);
    }
    // The tests compare whole records, so a member added later takes part in the comparison
    // without further work.
    bool operator==(const Vec&) const = default;
};

// Holds a number, a record and a list, so that an error path can run through an index, a member
// and a second index.
struct Obj {
    int k = 0;
    Vec p;
    std::vector<std::string> tags;
    template <class V>
    void fields(V& v) {
        v("k", k);
        v("p", p);
        v("tags", tags);
    }
    bool operator==(const Obj&) const = default;
};

// Feet is 3 and not 1, so a test can tell the stored number from the position in the list.
enum class Slot : int { Head = 0, Feet = 3 };

// Declared out of alphabetical order, so a sorted writer would show.
struct Sample {
    // Several starting values here are not zero or empty, so a field that kept its value can be
    // told from one that was reset.
    int level = 1;
    std::int64_t big = 0;
    unsigned count = 0;
    float f = 0.5f;
    double d = 0;
    bool sound = true;
    std::string name = "Ball";
    Slot slot = Slot::Head;
    std::vector<Obj> objs;
    std::vector<std::string> tags{"BA001"};
    // std::vector<bool> hands out proxy objects and not bool references, so its elements can't be
    // read in place like those of other lists.
    std::vector<bool> flags;
    std::map<std::string, int> prices;
    int runtimeOnly = 0;  // not declared in fields(): never read or written
    template <class V>
    void fields(V& v) {
        v("level", level);
        v("big", big);
        v("count", count);
        v("f", f);
        v("d", d);
        v("sound", sound);
        v("name", name);
        v("slot", slot);
        v("objs", objs);
        v("tags", tags);
        v("flags", flags);
        v("prices", prices);
    }
    bool operator==(const Sample&) const = default;
};

struct ReadCase {
    const char* text;
    std::string error;  // empty: the read succeeds
    // Does nothing by default, so rows that expect an error can leave it out.
    std::function<void(const Sample&)> check = [](const Sample&) {};
};

TEST(RecordJsonRead, Cases) {
    // Several numbers sit just past a limit. 3000000000 is above the int maximum of 2147483647,
    // and 9223372036854775808 is one above the largest 64-bit integer. 9007199254740993 is 2^53 +
    // 1, which a double can't hold, so it comes back intact only if integers never pass through
    // one.
    const ReadCase cases[] = {
        // Missing keys keep the starting values; unknown keys are ignored.
        {"{}", "", [](const Sample& s) { EXPECT_EQ(s, Sample{}); }},
        {R"({"level":7})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.level, 7);
             EXPECT_EQ(s.name, "Ball");
             EXPECT_EQ(s.tags, std::vector<std::string>{"BA001"});
         }},
        {R"({"zzz":{"deep":[1,2]},"level":3,"extra":null,"runtimeOnly":5})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.level, 3);
             EXPECT_EQ(s.runtimeOnly, 0);
         }},
        // Wrong types name the key path.
        {R"({"level":"7"})", "level: expected integer, found string"},
        {R"({"objs":[{},{},{},{"p":{"x":"a"}}]})", "objs[3].p.x: expected number, found string"},
        {R"({"objs":[1]})", "objs[0]: expected object, found number"},
        {R"({"objs":[{"tags":["a",2]}]})", "objs[0].tags[1]: expected string, found number"},
        {R"({"tags":"BA001"})", "tags: expected array, found string"},
        {R"({"name":null})", "name: expected string, found null"},
        {R"({"prices":{"HE001":10,"HE002":"x"}})", "prices.HE002: expected integer, found string"},
        {R"({"prices":[]})", "prices: expected object, found array"},
        // bool only from true and false.
        {R"({"sound":false})", "", [](const Sample& s) { EXPECT_FALSE(s.sound); }},
        {R"({"sound":1})", "sound: expected boolean, found number"},
        {R"({"sound":"true"})", "sound: expected boolean, found string"},
        {R"({"flags":[true,false,true]})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.flags, (std::vector<bool>{true, false, true}));
         }},
        // Integers: JSON integers or integral numbers, and they must fit.
        {R"({"level":-12})", "", [](const Sample& s) { EXPECT_EQ(s.level, -12); }},
        {R"({"level":2.0,"count":1e2})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.level, 2);
             // 1e2 is a floating-point number in JSON, but it has no fraction and so is accepted
             // as 100.
             EXPECT_EQ(s.count, 100u);
         }},
        {R"({"level":1.5})", "level: expected integer, found non-integral number"},
        {R"({"level":3000000000})", "level: integer out of range"},
        {R"({"count":-1})", "count: integer out of range"},
        {R"({"big":9007199254740993})", "",
         [](const Sample& s) { EXPECT_EQ(s.big, 9007199254740993); }},
        {R"({"big":-9223372036854775808})", "",
         [](const Sample& s) { EXPECT_EQ(s.big, std::numeric_limits<std::int64_t>::min()); }},
        {R"({"big":9223372036854775808})", "big: integer out of range"},
        {R"({"slot":3})", "", [](const Sample& s) { EXPECT_EQ(s.slot, Slot::Feet); }},
        {R"({"slot":"Feet"})", "slot: expected integer, found string"},
        // Floats from any number.
        {R"({"f":3,"d":-2})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.f, 3.0f);
             EXPECT_EQ(s.d, -2.0);
         }},
        {R"({"f":0.25,"d":1e300})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.f, 0.25f);
             EXPECT_EQ(s.d, 1e300);
         }},
        {R"({"f":1e39})", "f: number out of range"},
        {R"({"f":null})", "f: expected number, found null"},
        {R"({"f":true})", "f: expected number, found boolean"},
        // Arrays of records: each element starts from the record's defaults.
        {R"({"objs":[{"k":4,"p":{"x":1.5,"z":-2},"tags":["a"]},{"k":5}]})", "",
         [](const Sample& s) {
             ASSERT_EQ(s.objs.size(), 2u);
             // "p" gives no "y", so that member keeps its 0.
             EXPECT_EQ(s.objs[0], (Obj{4, {1.5f, 0, -2}, {"a"}}));
             // The second object gives only "k"; its position and tags must not carry over from
             // the first.
             EXPECT_EQ(s.objs[1], (Obj{5, {}, {}}));
         }},
        {R"({"tags":[]})", "", [](const Sample& s) { EXPECT_TRUE(s.tags.empty()); }},
        {R"({"prices":{"HE001":10,"BA002":300}})", "",
         [](const Sample& s) {
             EXPECT_EQ(s.prices, (std::map<std::string, int>{{"BA002", 300}, {"HE001", 10}}));
         }},
        // The top level must be an object.
        {"[1,2]", "top level: expected object, found array"},
        {"42", "top level: expected object, found number"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        Sample sample;
        engine::RecordResult result = readRecord(c.text, sample);
        // The whole message is compared, and an empty one stands for success.
        EXPECT_EQ(result.error, c.error);
        if (result.ok()) c.check(sample);
    }
}

TEST(RecordJsonRead, MalformedTextGivesTheParserMessage) {
    // JSON allows neither a trailing comma nor single quotes, and the byte 0xFF never occurs in
    // valid UTF-8.
    const char* texts[] = {
        "", "{\"level\":", "{\"level\":1,}", "{} trailing", "{'level':1}", "{\"name\":\"\xff\"}"};
    for (const char* text : texts) {
        Sample sample;
        engine::RecordResult result = readRecord(text, sample);
        EXPECT_FALSE(result.ok()) << text;
        EXPECT_TRUE(result.error.starts_with("malformed JSON: parse error at line "))
            << result.error;
        // The JSON library starts its messages with a tag in brackets that contains this text; the
        // reader has to take it off.
        EXPECT_EQ(result.error.find("json.exception"), std::string::npos) << result.error;
    }
}

TEST(RecordJsonRead, FailedReadLeavesTheRecordUnchanged) {
    Sample sample;
    sample.level = 9;
    sample.objs = {Obj{1, {}, {"keep"}}};
    Sample before = sample;
    // "level" and "objs" are fine and come before the bad "sound". A reader that wrote straight
    // into the record would leave level at 3 and lose the "keep" tag.
    EXPECT_FALSE(readRecord(R"({"level":3,"objs":[{"k":2}],"sound":1})", sample).ok());
    EXPECT_EQ(sample, before);
}

TEST(RecordJsonRead, NestedReadPrefixesThePath) {
    nlohmann::json document = nlohmann::json::parse(R"({"stages":[{"k":1,"p":{"y":"up"}}]})");
    Obj obj;
    // The third argument says where this part sits in the whole document, so the error reads
    // stages[0].p.y and not just p.y.
    engine::RecordResult result = engine::readRecordJson(document["stages"][0], obj, "stages[0]");
    EXPECT_EQ(result.error, "stages[0].p.y: expected number, found string");
}

TEST(RecordJsonSalvage, FieldsThatReadAreKeptAndTheRestKeepTheirValues) {
    Sample sample;
    const engine::SalvageResult result = engine::salvageRecord(
        R"({"level":7,"count":-1,"sound":"yes","name":"Kept","tags":["a",4],"extra":{}})", sample);
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.fieldErrors,
              (std::vector<std::string>{"count: integer out of range",
                                        "sound: expected boolean, "
                                        "found string",
                                        "tags[1]: expected string, found number"}));
    EXPECT_EQ(sample.level, 7);
    // "name" is declared after two fields that failed, so a bad field does not end the pass.
    EXPECT_EQ(sample.name, "Kept");
    EXPECT_EQ(sample.count, 0u);
    EXPECT_TRUE(sample.sound);
    EXPECT_EQ(sample.tags, std::vector<std::string>{"BA001"}) << "a list is kept or lost whole";
    // error stays empty here although the read is not complete: it is for text that holds no
    // object, while problems with single fields go into fieldErrors.
    EXPECT_FALSE(result.complete());

    Sample whole;
    EXPECT_TRUE(engine::salvageRecord(R"({"level":2})", whole).complete());
    EXPECT_EQ(whole.level, 2);
}

TEST(RecordJsonSalvage, TextThatIsNoObjectGivesNothing) {
    // The second text breaks off after a good "level": 3. Nothing is taken from it, because the
    // text has to parse as a whole before any field is looked at.
    for (const char* text : {"garbage", "{\"level\": 3, \"gem\": ", "[1, 2]", "7", ""}) {
        Sample sample;
        sample.level = 9;
        const engine::SalvageResult result = engine::salvageRecord(text, sample);
        EXPECT_FALSE(result.error.empty()) << text;
        EXPECT_TRUE(result.fieldErrors.empty()) << text;
        EXPECT_EQ(sample.level, 9) << text;
        EXPECT_EQ(sample.tags, std::vector<std::string>{"BA001"}) << text;
    }
}

TEST(RecordJsonWrite, KeysFollowDeclarationOrder) {
    // Sorted keys would begin with "big". Floating-point fields keep a decimal part even when
    // whole, so d is written as 0.0.
    EXPECT_EQ(writeRecord(Sample{}),
              R"({"level":1,"big":0,"count":0,"f":0.5,"d":0.0,"sound":true,"name":"Ball",)"
              R"("slot":0,"objs":[],"tags":["BA001"],"flags":[],"prices":{}})");

    Obj obj{7, {1, 2, 3}, {"b", "a"}};
    EXPECT_EQ(writeRecord(obj), R"({"k":7,"p":{"x":1.0,"y":2.0,"z":3.0},"tags":["b","a"]})");
}

TEST(RecordJsonWrite, FloatsUseTheirShortestForm) {
    // As a double, 0.1f is 0.10000000149011612. The writer has to pick the shortest digits that
    // give back the same float, not those of the widened value.
    Vec v{0.1f, -3.75f, 1e-7f};
    EXPECT_EQ(writeRecord(v), R"({"x":0.1,"y":-3.75,"z":1e-07})");

    // JSON has no form for NaN or infinity, so both become null. Such a record does not read back,
    // since the reader refuses null for a number.
    Vec odd{std::nanf(""), std::numeric_limits<float>::infinity(), 0};
    EXPECT_EQ(writeRecord(odd), R"({"x":null,"y":null,"z":0.0})");
}

TEST(RecordJsonWrite, InvalidUtf8IsReplacedNotThrown) {
    Sample sample;
    sample.name = "a\xff\xfe b\xc3";
    std::string text;
    ASSERT_NO_THROW(text = writeRecord(sample));
    Sample back;
    ASSERT_TRUE(readRecord(text, back).ok()) << text;
    // Each bad byte turns into U+FFFD, which is EF BF BD in UTF-8. The final C3 would begin a
    // two-byte character, but the string ends there, so it is replaced as well.
    EXPECT_EQ(back.name, "a\xEF\xBF\xBD\xEF\xBF\xBD b\xEF\xBF\xBD");
}

TEST(RecordJsonRoundTrip, WriteThenReadGivesTheSameRecord) {
    Sample sample;
    sample.level = -4;
    sample.big = std::numeric_limits<std::int64_t>::max();
    sample.count = std::numeric_limits<unsigned>::max();
    sample.f = 0.1f;
    // One third has no exact decimal form, so the digits written must be enough to give back the
    // same double.
    sample.d = 1.0 / 3.0;
    sample.sound = false;
    sample.name = "名前 \"quoted\" \\ \n";
    sample.slot = Slot::Feet;
    sample.objs = {Obj{1, {0.3f, -0.0f, 1e30f}, {"x"}}, Obj{2, {}, {}}};
    sample.tags = {};
    sample.flags = {false, true};
    sample.prices = {{"HE001", 10}, {"", -1}};

    std::string text = writeRecord(sample);
    Sample back;
    // The sample's list is empty, so reading must replace this entry and not add to the list or
    // leave it alone.
    back.tags = {"replaced"};
    ASSERT_TRUE(readRecord(text, back).ok()) << text;
    EXPECT_EQ(back, sample);
    // Comparing the text catches what == can't see: -0.0f equals 0.0f, but its sign is written
    // out.
    EXPECT_EQ(writeRecord(back), text);

    Sample fromJson;
    // Takes the route through a JSON value with no text in between, and without a path prefix.
    ASSERT_TRUE(engine::readRecordJson(engine::writeRecordJson(sample), fromJson).ok());
    EXPECT_EQ(fromJson, sample);
}

}  // namespace

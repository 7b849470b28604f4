/*
 * Checks how the player record travels between memory and the key-value store: defaults, damaged
 * or out-of-range text, failed commits, and the methods that buy and select items. A typical test
 * loads a record, changes it, and reads it back through a second Load or as the raw text under
 * "data"; calling openStore() in between leaves just what was committed. A second SQLite
 * connection makes commits fail from outside. The last tests tie the record to the thrower in the
 * scene and to the component that holds it.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "play/new_trajectory.h"
#include "shop/user_data.h"
#include "stage/game_manager.h"
#include "store_fixture.h"

namespace {

using Ids = std::vector<std::string>;

// Compared character by character with what Save writes, so key order and the lack of spaces
// count. The compiler joins the two literals into one string.
constexpr const char* kNewRecordText =
    R"({"level":1,"gem":20,"equips":[],"equipped":[],"sound":true,"vibrate":true,)"
    R"("balls":["BA001"],"ball":"Ball"})";

class UserDataTest : public StoreTest {};

// A second connection to the store's file, to change it from outside the game.
class RawStore {
  public:
    // Tests open this in a short scope so that the connection is closed, and any lock it holds is
    // gone, before the test goes on.
    explicit RawStore(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~RawStore() { sqlite3_close(db_); }
    // 0 is SQLITE_OK, so false means that SQLite refused the statement.
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }

  private:
    sqlite3* db_ = nullptr;
};

TEST_F(UserDataTest, ANewRecordIsStoredAsExactlyTheEightKeysInOrder) {
    UserData record = UserData::Load();
    EXPECT_FALSE(store->hasKey("data")) << "a new record is not written until a change";
    record.Save();
    EXPECT_EQ(store->getString("data"), kNewRecordText);

    // ordered_json keeps the keys in the order of the text; plain nlohmann::json would sort them
    // and hide a wrong order.
    const auto stored = nlohmann::ordered_json::parse(store->getString("data"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (Ids{"level", "gem", "equips", "equipped", "sound", "vibrate", "balls", "ball"}));
    // Guards the number type: 1.0 would parse as a number too, but not as an integer.
    EXPECT_TRUE(stored["level"].is_number_integer());
    EXPECT_TRUE(stored["gem"].is_number_integer());
}

TEST_F(UserDataTest, SaveCommitsSoTheNextRunReadsTheRecord) {
    UserData record = UserData::Load();
    // Plain field writes save nothing by themselves. They reach the store with the AddEquip call
    // below, because a save writes the whole record.
    record.level = 7;
    record.gem = 3;
    record.sound = false;
    record.AddEquip("HE001");
    record.AddBall("BA002");
    // The id and the name go to different places: balls lists ids such as "BA002", while ball
    // holds the name "Baseball".
    record.SaveBall("BA002", "Baseball");
    EXPECT_EQ(store->pendingCount(), 0u);

    openStore();  // uncommitted changes would be gone now
    const UserData next = UserData::Load();
    EXPECT_EQ(next.level, 7);
    EXPECT_EQ(next.gem, 3);
    EXPECT_FALSE(next.sound);
    EXPECT_TRUE(next.vibrate);
    EXPECT_EQ(next.equips, Ids{"HE001"});
    EXPECT_EQ(next.balls, (Ids{"BA001", "BA002"}));
    EXPECT_EQ(next.ball, "Baseball");
}

TEST_F(UserDataTest, KeysTheStoredTextLacksKeepTheNewRecordsValues) {
    // Not committed, yet Load sees it, because it reads through the same open store.
    store->setString("data", R"({"level": 5, "equipped": ["HE002"]})");
    const UserData record = UserData::Load();
    EXPECT_EQ(record.level, 5);
    EXPECT_EQ(record.equipped, Ids{"HE002"});
    EXPECT_EQ(record.gem, 20);
    EXPECT_EQ(record.balls, Ids{"BA001"});
    EXPECT_EQ(record.ball, "Ball");
    EXPECT_TRUE(record.sound);
    EXPECT_EQ(errorCount(), 0u);
}

// For text that cannot be parsed as an object, Load returns a new record, logs one error, copies
// the text to "data.unreadable" and leaves "data" alone. The original is replaced only by a later
// save.
TEST_F(UserDataTest, TextThatIsNoRecordGivesANewRecordAndIsNeverDestroyed) {
    const std::vector<std::string> unreadable = {
        "{\"level\": 3, \"gem\": ",  // cut short
        "garbage",                   // not JSON
        "[1, 2, 3]",                 // not an object
        "\"level\"",                 // a lone string
    };
    for (const std::string& text : unreadable) {
        SCOPED_TRACE(text);
        openStore();
        store->setString("data", text);
        // Committed so that the text is really in the file, as it would be after an earlier run of
        // the game.
        store->commit();
        lines.clear();

        const UserData record = UserData::Load();
        EXPECT_EQ(record.level, 1);
        EXPECT_EQ(record.gem, 20);
        EXPECT_EQ(record.balls, Ids{"BA001"});
        ASSERT_EQ(errorCount(), 1u);
        EXPECT_NE(lines[0].find("\"data\""), std::string::npos) << lines[0];
        EXPECT_EQ(store->getString("data"), text) << "reading must not change the stored text";
        EXPECT_EQ(store->getString("data.unreadable"), text);

        // Playing on and saving replaces "data"; the copy stays, also in the next run.
        UserData(record).Save();
        // Reopening shows that this one save committed both the new record and the copy set aside
        // by Load.
        openStore();
        EXPECT_EQ(store->getString("data"), kNewRecordText);
        EXPECT_EQ(store->getString("data.unreadable"), text);
    }
}

// One damaged field costs that field only: the rest of the player's progress reads.
TEST_F(UserDataTest, FieldsOfTheWrongTypeTakeNewValuesAndTheRestIsKept) {
    struct Case {
        std::string text;
        // Fragments that must all appear in the single error line, since the faults of one text
        // are reported together.
        std::vector<std::string> faults;  // each in the error line
        std::function<void(const UserData&)> check;
    };
    // Bad values are dropped one at a time. A level of 99999999999 does not fit and becomes 1; in
    // ["BA001", 4] just the number goes and "BA001" stays; a vibrate of 0 is not read as false, so
    // the default true remains.
    const Case cases[] = {
        {R"({"level": 4, "gem": "lots", "equips": ["HE001"], "sound": false})",
         {"gem: expected integer, found string"},
         [](const UserData& r) {
             EXPECT_EQ(r.level, 4);
             EXPECT_EQ(r.gem, 20);
             EXPECT_EQ(r.equips, Ids{"HE001"});
             EXPECT_FALSE(r.sound);
         }},
        {R"({"level": 99999999999, "gem": 55, "balls": ["BA001", 4], "ball": "Baseball"})",
         {"level: integer out of range", "balls[1]: expected string"},
         [](const UserData& r) {
             EXPECT_EQ(r.level, 1);
             EXPECT_EQ(r.gem, 55);
             EXPECT_EQ(r.balls, Ids{"BA001"});
             EXPECT_EQ(r.ball, "Baseball");
         }},
        {R"({"level": 9, "equipped": "HE001", "vibrate": 0, "ball": null})",
         {"equipped: expected array", "vibrate: expected boolean", "ball: expected string"},
         [](const UserData& r) {
             EXPECT_EQ(r.level, 9);
             EXPECT_TRUE(r.equipped.empty());
             EXPECT_TRUE(r.vibrate);
             EXPECT_EQ(r.ball, "Ball");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store->setString("data", c.text);
        lines.clear();
        const UserData record = UserData::Load();
        c.check(record);
        // One line per Load however many fields are wrong; the third case has three faults and
        // still gives one line.
        ASSERT_EQ(errorCount(), 1u);
        for (const std::string& fault : c.faults)
            EXPECT_NE(lines[0].find(fault), std::string::npos) << lines[0];
        // Load itself does not repair the stored text. As with text that is no JSON, the whole of
        // it is also set aside.
        EXPECT_EQ(store->getString("data"), c.text);
        EXPECT_EQ(store->getString("data.unreadable"), c.text);
    }
}

// Only the latest unreadable text is kept aside, so a damaged store cannot fill up with copies.
TEST_F(UserDataTest, OnlyTheLatestUnreadableTextIsKeptAside) {
    store->setString("data", "first bad text");
    UserData::Load();
    store->setString("data", R"({"gem": "second"})");
    UserData::Load();
    // A further Load of the same bad text stores the same copy again, so repeated starts change
    // nothing.
    UserData::Load();
    EXPECT_EQ(store->getString("data.unreadable"), R"({"gem": "second"})");
    EXPECT_FALSE(store->hasKey("data.unreadable.2"));
}

// No saved values can make later arithmetic overflow: the level is one of the 25 stages and
// the balance is not negative.
TEST_F(UserDataTest, StoredValuesOutOfRangeAreBroughtIntoRange) {
    struct Case {
        int64_t level, gem;
        int32_t expectedLevel, expectedGem;
    };
    // A level outside 1 to 25 becomes 1 and not the nearest stage, so 26 gives 1 and not 25. A
    // negative gem count becomes 0, while the largest int32 value is kept as it is.
    const Case cases[] = {
        {1, 0, 1, 0},
        {25, 20, 25, 20},
        {13, 2147483647, 13, 2147483647},
        {0, -1, 1, 0},
        {26, -2147483648LL, 1, 0},
        {2147483647, 5, 1, 5},
        {-2147483648LL, 5, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + ", " + std::to_string(c.gem));
        store->setString("data", "{\"level\": " + std::to_string(c.level) +
                                     ", \"gem\": " + std::to_string(c.gem) + "}");
        lines.clear();
        const UserData record = UserData::Load();
        EXPECT_EQ(record.level, c.expectedLevel);
        EXPECT_EQ(record.gem, c.expectedGem);
        // Values that fit the type but not the range are corrected silently and nothing is set
        // aside, unlike the oversized level in the test before, which counts as a damaged field.
        EXPECT_EQ(errorCount(), 0u);
        EXPECT_FALSE(store->hasKey("data.unreadable"));
    }
}

// A commit the store refuses (here a trigger standing in for a full disk) is reported, and the
// change is not lost: it goes with the next save that the store takes.
TEST_F(UserDataTest, AFailedSaveIsReportedAndWrittenByTheNextSave) {
    UserData record = UserData::Load();
    std::vector<std::string> reasons;
    record.onSaveFailed = [&reasons](const std::string& reason) { reasons.push_back(reason); };
    // Puts the row into the table first. The trigger below fires on UPDATE, so a save that
    // inserted the row would not be stopped by it.
    record.Save();
    ASSERT_FALSE(record.saveFailed());

    {
        // Scoped so that the second connection is closed before the game's own connection writes
        // again.
        RawStore raw(file());
        ASSERT_TRUE(
            raw.exec("CREATE TRIGGER full BEFORE UPDATE ON kv "
                     "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }
    lines.clear();
    record.level = 2;
    record.gem = 31;
    record.Save();
    EXPECT_TRUE(record.saveFailed());
    // The callback and the error log each hear of the failure once. The log line also names the
    // store's file.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("disk is full"), std::string::npos) << reasons[0];
    ASSERT_EQ(errorCount(), 1u);
    EXPECT_NE(lines[0].find("disk is full"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(file().string()), std::string::npos) << lines[0];
    // The refused change stays pending in the open store, so a Load in the same run still returns
    // it.
    EXPECT_EQ(UserData::Load().level, 2) << "the game plays on with the change";

    // Saves at once like every purchase, so it reports a second failure; the ball stays in the
    // record all the same.
    record.AddBall("BA002");  // fails again
    EXPECT_EQ(reasons.size(), 2u);
    {
        RawStore raw(file());
        ASSERT_TRUE(raw.exec("DROP TRIGGER full"));
    }
    // The first save after the trigger is gone. It carries everything refused so far: level 2, gem
    // 31, the new ball and the selection. saveFailed() is cleared and the callback is not called.
    record.SaveBall("BA002", "Baseball");
    EXPECT_FALSE(record.saveFailed());
    EXPECT_EQ(reasons.size(), 2u);

    openStore();
    const UserData next = UserData::Load();
    EXPECT_EQ(next.level, 2);
    EXPECT_EQ(next.gem, 31);
    EXPECT_EQ(next.balls, (Ids{"BA001", "BA002"}));
    EXPECT_EQ(next.ball, "Baseball");
}

// Saving a record that is as stored commits nothing (no disk write at start-up when the
// sound setting is applied), and a changed one is saved at once: here the store's write lock
// is held by another connection, so only a commit that writes something can fail.
TEST_F(UserDataTest, AnUnchangedRecordWritesNothingAndAChangedOneIsSaved) {
    UserData record = UserData::Load();
    // Stores the record once, so that the saves below have a committed state to be compared with.
    record.Save();
    ASSERT_FALSE(record.saveFailed());
    {
        RawStore raw(file());
        // Takes the write lock straight away and holds it until the ROLLBACK. Other connections
        // can still read, but a commit that has something to write fails.
        ASSERT_TRUE(raw.exec("BEGIN IMMEDIATE"));
        record.Save();
        EXPECT_FALSE(record.saveFailed()) << "an unchanged record is not written";
        record.sound = false;
        record.Save();
        EXPECT_TRUE(record.saveFailed()) << "a changed one is";
        // What counts is the difference from the committed text, not from the last attempt. Going
        // back to true leaves nothing to write, so this save succeeds under the lock and clears
        // the failure.
        record.sound = true;
        record.Save();
        EXPECT_FALSE(record.saveFailed()) << "back as stored: nothing left to write";
        record.sound = false;
        record.Save();
        EXPECT_TRUE(record.saveFailed());
        ASSERT_TRUE(raw.exec("ROLLBACK"));
    }
    // With the lock released, the same unsaved change to false now goes through, as the reopened
    // store confirms.
    record.Save();
    EXPECT_FALSE(record.saveFailed());
    openStore();
    EXPECT_FALSE(UserData::Load().sound);
}

TEST_F(UserDataTest, WithoutAStoreTheGamePlaysOnANewRecord) {
    // Load then has nothing to read and returns the defaults, and a save becomes a no-op that does
    // not count as a failure.
    engine::setSharedStore(nullptr);
    UserData record = UserData::Load();
    EXPECT_EQ(record.level, 1);
    record.AddEquip("HE001");  // saves nowhere, and does not fail
    EXPECT_EQ(record.equips, Ids{"HE001"});
    EXPECT_EQ(errorCount(), 0u);
}

TEST_F(UserDataTest, PurchasesAppendAndSave) {
    UserData record = UserData::Load();
    record.AddEquip("HE001");
    record.AddEquip("HE001");
    record.AddEquip("");  // no checks at all for equips
    EXPECT_EQ(record.equips, (Ids{"HE001", "HE001", ""}));
    // A fresh Load returns the same list, so each AddEquip has saved without a separate Save call,
    // repeats and empty id included.
    EXPECT_EQ(UserData::Load().equips, record.equips);

    record.AddBall("BA003");
    EXPECT_EQ(UserData::Load().balls, (Ids{"BA001", "BA003"}));
}

TEST_F(UserDataTest, AddingABallWithAnEmptyIdTouchesNothing) {
    UserData record = UserData::Load();
    // Unlike AddEquip, this refuses an empty id before it saves, which the missing "data" key
    // shows.
    record.AddBall("");
    EXPECT_EQ(record.balls, Ids{"BA001"});
    EXPECT_FALSE(store->hasKey("data"));
}

TEST_F(UserDataTest, OwnershipIsExactAndCaseSensitive) {
    // Made without Load; a default record already owns the ball "BA001".
    UserData record;
    record.equips = {"HE001", "LE002"};
    struct Case {
        std::string id;
        bool bought;
        bool ball;
    };
    // Each lookup searches its own list: equips for the first flag, balls for the second. The near
    // misses cover other case, a prefix ("HE00") and a longer id ("BA0010").
    const Case cases[] = {
        {"HE001", true, false},  {"LE002", true, false},   {"he001", false, false},
        {"HE00", false, false},  {"", false, false},       {"BA001", false, true},
        {"ba001", false, false}, {"BA0010", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record.IsAlreadyBought(c.id), c.bought) << c.id;
        EXPECT_EQ(record.IsAlreadyBoughtBall(c.id), c.ball) << c.id;
    }
    record.equips.clear();
    EXPECT_FALSE(record.IsAlreadyBought("HE001"));
    // Even with an empty id in the list the answer is no, so the empty id is turned away before
    // the search.
    record.balls.push_back("");
    EXPECT_FALSE(record.IsAlreadyBoughtBall("")) << "an empty id is never owned";
}

TEST_F(UserDataTest, PuttingAnItemOnMovesItToTheEndWithoutRepeats) {
    UserData record = UserData::Load();
    record.equipped = {"UNKNOWN", "HE001"};
    record.SaveEquipped("HE002");
    EXPECT_EQ(record.equipped, (Ids{"UNKNOWN", "HE001", "HE002"}));
    lines.clear();
    // An item already on is taken out and appended again: UNKNOWN, HE001, HE002 becomes UNKNOWN,
    // HE002, HE001. Ids the game may not know stay in their place.
    record.SaveEquipped("HE001");
    EXPECT_EQ(record.equipped, (Ids{"UNKNOWN", "HE002", "HE001"}));
    EXPECT_EQ(UserData::Load().equipped, record.equipped);
    // One warning for each equipped id, in the order after the move. The lines were cleared
    // beforehand, so this is the complete output of the second call and of the Load after it.
    EXPECT_EQ(lines, (Ids{"[warning] Equipped UNKNOWN", "[warning] Equipped HE002",
                          "[warning] Equipped HE001"}));

    const std::string before = store->getString("data");
    // An empty id neither changes the list nor alters the stored text.
    record.SaveEquipped("");
    EXPECT_EQ(record.equipped.size(), 3u);
    EXPECT_EQ(store->getString("data"), before);
}

TEST_F(UserDataTest, TheBallInUseChangesOnlyForAnId) {
    UserData record = UserData::Load();
    // The id decides: without one the name is ignored and nothing is saved.
    record.SaveBall("", "Baseball");
    EXPECT_EQ(record.ball, "Ball");
    EXPECT_FALSE(store->hasKey("data"));
    record.SaveBall("BA002", "Baseball");
    EXPECT_EQ(UserData::Load().ball, "Baseball");
}

TEST_F(UserDataTest, PickingABallThatIsNotOwnedChangesNothing) {
    UserData record = UserData::Load();
    // A new record owns just "BA001", so SetBall stops at the ownership check and does not save.
    record.SetBall("BA002", "Baseball");
    EXPECT_EQ(record.ball, "Ball");
    EXPECT_FALSE(store->hasKey("data"));
}

// A scene with the stage controller and its thrower, over a resource root with one ball.
class SetBallTest : public UserDataTest {
  protected:
    SetBallTest() {
        // Baseball is the one ball template under this root; any other name fails to load.
        std::filesystem::create_directories(dir / "resources/Prefabs/Player/Balls");
        std::ofstream(dir / "resources/Prefabs/Player/Balls/Baseball.json")
            << R"({"name": "Baseball"})";
        engine::Resources::clearCache();
        engine::Resources::setRoot(dir / "resources");
        // SetBall is not handed a thrower; it reaches this one through the game manager's single
        // instance.
        GameManager::Instance()->trajectoryPlayer = &thrower;
    }
    ~SetBallTest() override {
        engine::Resources::clearCache();
        engine::Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
    }

    NewTrajectory& thrower = eng.scene().createObject("Player").addComponent<NewTrajectory>();
};

TEST_F(SetBallTest, PickingAnOwnedBallMakesItTheThrowersBallAndSaves) {
    UserData record = UserData::Load();
    // Pushed straight into the list, which saves nothing, so whatever is stored afterwards was
    // written by SetBall.
    record.balls.push_back("BA002");
    record.SetBall("BA002", "Baseball");
    ASSERT_TRUE(thrower.bulletTemplate);
    // The template path is built from the ball's name, not from its id "BA002".
    EXPECT_EQ(thrower.bulletTemplate->path, "Prefabs/Player/Balls/Baseball");
    EXPECT_EQ(record.ball, "Baseball");
    EXPECT_EQ(UserData::Load().ball, "Baseball");
}

TEST_F(SetBallTest, AnOwnedBallWithoutATemplateChangesNothing) {
    UserData record = UserData::Load();
    record.balls.push_back("BA003");
    // Owned, but with no template to load. The load is tried before anything is changed, so the
    // thrower, the record and the store all stay as they were, and the path that failed is logged.
    record.SetBall("BA003", "BenchBall");
    EXPECT_FALSE(thrower.bulletTemplate);
    EXPECT_EQ(record.ball, "Ball");
    EXPECT_FALSE(store->hasKey("data"));
    ASSERT_EQ(errorCount(), 1u);
    EXPECT_NE(lines.back().find("Prefabs/Player/Balls/BenchBall"), std::string::npos);
}

TEST_F(UserDataTest, TheCurrentRecordIsTheOneTheGameHoldsWhileItsHolderLives) {
    UserData held;
    // Without a holder the pointer stays current until it is replaced.
    setCurrentUserData(&held);
    EXPECT_EQ(currentUserData(), &held);
    setCurrentUserData(nullptr);
    EXPECT_EQ(currentUserData(), nullptr);

    struct Holder : engine::Component {};
    engine::GameObject& go = eng.scene().createObject("Holder");
    // With a holder the pointer lasts as long as that component. The record itself belongs to the
    // test and outlives both.
    setCurrentUserData(&held, &go.addComponent<Holder>());
    eng.frame();
    EXPECT_EQ(currentUserData(), &held);
    eng.scene().destroy(go);
    // The destroyed object is given a frame to go before the pointer is checked.
    eng.frame();
    EXPECT_EQ(currentUserData(), nullptr) << "the record went with its holder";
}

}  // namespace

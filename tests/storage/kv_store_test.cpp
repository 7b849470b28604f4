/*
 * Checks the SQLite key-value store through its own calls and through a second, raw connection to
 * the same file. Changes go into a buffer that reads see at once; commit writes the buffer as one
 * transaction, and a failed commit keeps it for another try. Closing and reopening the store shows
 * what really reached the file. Later tests hand open damaged, foreign or unopenable paths and
 * expect an error that names the path, with existing files left byte for byte as they were.
 */
#include "platform/storage/kv_store.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using engine::KeyValueStore;

// A file that can't be opened gives an empty string, the same as an empty file.
std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening truncates the file, and the temporary stream closes at the end of the statement, so
// whatever opens the file next sees exactly these bytes.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lets a test catch side files, such as the "-wal" and "-shm" files SQLite keeps next to a
// database.
std::set<std::string> fileNames(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A second, raw SQLite connection to the same file, to look at or lock it from outside.
class RawConnection {
  public:
    explicit RawConnection(const std::filesystem::path& path) {
        // SQLite normally hands back a handle even when opening fails, so the destructor closes it
        // in both cases.
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    ~RawConnection() { sqlite3_close(db_); }
    // Runs every statement in the text, separated by ';', and stops at the first one that fails.
    bool exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Gives the first column of the first row as text, or an empty string if the query fails or
    // finds no row.
    std::string queryText(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string text;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // Finalizing a null statement does nothing, so this also holds after a failed prepare.
        sqlite3_finalize(stmt);
        return text;
    }

  private:
    sqlite3* db_ = nullptr;
};

class KeyValueStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<KeyValueStore> openStore() {
        auto opened = KeyValueStore::open(file_);
        EXPECT_TRUE(opened) << opened.error;
        return std::move(opened.store);
    }

    glimmet_test::TempDir dir_;
    // Built from dir_, so it has to be declared after it.
    std::filesystem::path file_ = dir_.path() / "store.sqlite3";
};

TEST_F(KeyValueStoreTest, CommittedValuesSurviveReopen) {
    {
        // This store closes at the end of the block, before the next one opens, so the values
        // checked below come from the file and not from a buffer.
        auto store = openStore();
        store->setString("data", R"({"level":3})");
        store->setString("cpvideo", "[]");
        EXPECT_TRUE(store->commit()) << store->lastError();
        EXPECT_EQ(store->pendingCount(), 0u);
    }
    auto store = openStore();
    EXPECT_EQ(store->getString("data"), R"({"level":3})");
    EXPECT_EQ(store->getString("cpvideo"), "[]");
    EXPECT_TRUE(store->hasKey("data"));
}

TEST_F(KeyValueStoreTest, UncommittedChangesAreSeenAtOnceButLostOnReopen) {
    {
        auto store = openStore();
        store->setString("data", "old");
        store->setString("gone", "x");
        ASSERT_TRUE(store->commit());

        store->setString("data", "new");
        store->setString("fresh", "y");
        store->deleteKey("gone");
        EXPECT_EQ(store->getString("data"), "new");
        EXPECT_EQ(store->getString("fresh"), "y");
        EXPECT_FALSE(store->hasKey("gone"));
        // The file still holds "x" for this key; the buffered delete hides it and the caller's
        // default is returned.
        EXPECT_EQ(store->getString("gone", "default"), "default");
        // Two sets and one delete: a buffered delete counts as a change too.
        EXPECT_EQ(store->pendingCount(), 3u);
    }
    auto store = openStore();
    EXPECT_EQ(store->getString("data"), "old");
    EXPECT_FALSE(store->hasKey("fresh"));
    EXPECT_EQ(store->getString("gone"), "x");
}

TEST_F(KeyValueStoreTest, DeleteThenCommitRemovesTheKey) {
    {
        auto store = openStore();
        store->setString("data", "v");
        ASSERT_TRUE(store->commit());
        store->deleteKey("data");
        // Deleting a key that was never stored is allowed and must not make the commit fail.
        store->deleteKey("never-set");
        ASSERT_TRUE(store->commit()) << store->lastError();
    }
    auto store = openStore();
    EXPECT_FALSE(store->hasKey("data"));
    EXPECT_EQ(store->getString("data", "fallback"), "fallback");
}

TEST_F(KeyValueStoreTest, EmptyValueIsPresentAndDistinctFromAbsent) {
    auto store = openStore();
    EXPECT_FALSE(store->hasKey("data"));
    // Without a second argument an absent key reads as an empty string, so only hasKey or a
    // distinct fallback can tell absent from empty.
    EXPECT_EQ(store->getString("data"), "");
    EXPECT_EQ(store->getString("data", "fallback"), "fallback");

    store->setString("data", "");
    ASSERT_TRUE(store->commit());
    EXPECT_TRUE(store->hasKey("data"));
    EXPECT_EQ(store->getString("data", "fallback"), "");
}

// Any SQL built from the text would break on these; bound parameters keep them as data.
TEST_F(KeyValueStoreTest, AwkwardKeysAndValuesRoundTrip) {
    // The explicit lengths 10 and 3 carry the bytes after the NUL into the strings; built from a
    // plain literal they would end at "nul" and "v". The last value is 1048576 + 3 bytes long.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"it's", R"(say "hi"; then 'bye')"},
        {"k'); DROP TABLE kv; --", "v'); DELETE FROM kv; --"},
        {"a;b;c", ";;;"},
        {"ключ 🎯", "значение ✓ 日本語"},
        {std::string("nul\0inside", 10), std::string("v\0v", 3)},
        {"big", std::string(1 << 20, 'x') + "end"},
    };
    {
        auto store = openStore();
        for (const auto& [key, value] : entries) store->setString(key, value);
        ASSERT_TRUE(store->commit()) << store->lastError();
    }
    auto store = openStore();
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(store->hasKey(key)) << key;
        EXPECT_EQ(store->getString(key), value) << key;
    }
    // A key cut off at its NUL byte would have been stored under this name.
    EXPECT_FALSE(store->hasKey("nul"));
    RawConnection raw(file_);
    // As many rows as entries means that no two keys were merged and that the quoted SQL did not
    // run.
    EXPECT_EQ(raw.queryText("SELECT count(*) FROM kv"), std::to_string(entries.size()));
}

TEST_F(KeyValueStoreTest, UsesWriteAheadLog) {
    auto store = openStore();
    RawConnection raw(file_);
    // The journal mode is recorded in the database file, so this connection, which never sets it,
    // reports the mode that the store chose.
    EXPECT_EQ(raw.queryText("PRAGMA journal_mode"), "wal");
}

// A process that dies without closing the store keeps what it committed, and only that.
TEST_F(KeyValueStoreTest, CrashAfterCommitKeepsTheCommittedValue) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child opens its own store after the fork, because an SQLite connection must not be
        // carried across one.
        auto opened = KeyValueStore::open(file_);
        if (!opened) _exit(2);
        opened.store->setString("data", "saved");
        if (!opened.store->commit()) _exit(3);
        opened.store->setString("data", "unsaved");
        // _exit skips destructors and exit handlers, so the store is never closed, which stands
        // for the crash. It also keeps the child from going on into the other tests. Codes 2 and 3
        // tell the parent whether open or commit failed.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = openStore();
    EXPECT_EQ(store->getString("data"), "saved");
}

TEST_F(KeyValueStoreTest, FailedCommitKeepsTheBufferForARetry) {
    auto store = openStore();
    store->setString("data", "old");
    ASSERT_TRUE(store->commit());

    RawConnection other(file_);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));  // holds the write lock
    store->setString("data", "new");
    store->setString("extra", "e");
    // SQLite allows one writer at a time, so this commit can't get the lock that the other
    // connection holds.
    EXPECT_FALSE(store->commit());
    EXPECT_NE(store->lastError().find(file_.string()), std::string::npos) << store->lastError();
    EXPECT_EQ(store->pendingCount(), 2u);
    EXPECT_EQ(store->getString("data"), "new");
    // The store answers from its buffer with "new" while the file still has "old".
    EXPECT_EQ(other.queryText("SELECT value FROM kv WHERE key = 'data'"), "old");

    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_TRUE(store->commit()) << store->lastError();
    // A commit that succeeds also clears the message left by the failed one.
    EXPECT_TRUE(store->lastError().empty());
    // Closed first on purpose: the assignment alone would open the second store while this one is
    // still open.
    store.reset();
    store = openStore();
    EXPECT_EQ(store->getString("data"), "new");
    EXPECT_EQ(store->getString("extra"), "e");
}

// Setting a key to what the file holds is no change: a commit then writes (and syncs)
// nothing, so it succeeds even while another connection holds the write lock; a real change
// still waits for its commit, and setting a key back drops the change buffered before.
TEST_F(KeyValueStoreTest, SettingTheStoredValueAgainBuffersNothing) {
    auto store = openStore();
    store->setString("data", "old");
    ASSERT_TRUE(store->commit());

    RawConnection other(file_);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));  // holds the write lock
    store->setString("data", "old");
    // The key is neither stored nor buffered, so deleting it is no change either.
    store->deleteKey("never");
    EXPECT_EQ(store->pendingCount(), 0u);
    EXPECT_TRUE(store->commit()) << "nothing to write";

    store->setString("data", "new");
    store->setString("data", "old");
    EXPECT_EQ(store->pendingCount(), 0u);
    EXPECT_EQ(store->getString("data"), "old");

    store->setString("data", "new");
    EXPECT_FALSE(store->commit());
    store->setString("data", "new");  // the same change again stays buffered
    EXPECT_EQ(store->pendingCount(), 1u);
    ASSERT_TRUE(other.exec("ROLLBACK"));
    EXPECT_TRUE(store->commit()) << store->lastError();
    store.reset();
    EXPECT_EQ(openStore()->getString("data"), "new");
}

// One change that cannot be written undoes the whole commit, and the retry writes all of it.
TEST_F(KeyValueStoreTest, CommitIsAllOrNothing) {
    auto store = openStore();
    RawConnection other(file_);
    // The store has already created the kv table that this trigger needs. The trigger is kept in
    // the database file, so it fires for the store's writes as well. It refuses only 'z-bad';
    // 'a-good' could be written alone and has to be undone along with it.
    ASSERT_TRUE(
        other.exec("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'z-bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    store->setString("a-good", "1");
    store->setString("z-bad", "2");
    EXPECT_FALSE(store->commit());
    EXPECT_NE(store->lastError().find("refused"), std::string::npos) << store->lastError();
    EXPECT_EQ(other.queryText("SELECT count(*) FROM kv"), "0");

    ASSERT_TRUE(other.exec("DROP TRIGGER refuse"));
    EXPECT_TRUE(store->commit()) << store->lastError();
    EXPECT_EQ(other.queryText("SELECT count(*) FROM kv"), "2");
}

TEST_F(KeyValueStoreTest, CreatesMissingParentDirectories) {
    std::filesystem::path nested = dir_.path() / "a" / "b" / "store.sqlite3";
    {
        auto opened = KeyValueStore::open(nested);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->setString("k", "v");
        ASSERT_TRUE(opened.store->commit());
    }
    auto opened = KeyValueStore::open(nested);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.store->getString("k"), "v");
}

TEST_F(KeyValueStoreTest, GarbageFileGivesAnErrorAndIsLeftUntouched) {
    std::string garbage;
    // 300 lines of 43 bytes make 12900 bytes, well beyond the 100-byte header of an SQLite file,
    // so the content is at fault and not the length.
    for (int i = 0; i < 300; ++i) garbage += "this is not a database, it is a saved note\n";
    writeBytes(file_, garbage);

    auto opened = KeyValueStore::open(file_);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find(file_.string()), std::string::npos) << opened.error;
    // Part of SQLite's own message, which the store passes on together with the path.
    EXPECT_NE(opened.error.find("not a database"), std::string::npos) << opened.error;
    EXPECT_EQ(readBytes(file_), garbage);
    // Neither a journal nor a copy of the file may be left beside it.
    EXPECT_EQ(fileNames(dir_.path()), std::set<std::string>{"store.sqlite3"});
}

TEST_F(KeyValueStoreTest, DamagedStoreGivesAnErrorAndIsLeftUntouched) {
    {
        // The store has to close before the bytes are read: when the last connection closes,
        // SQLite moves the write-ahead log into the main file.
        auto store = openStore();
        // 200 values of 100 bytes fill about 20000 bytes, so the table spreads over several pages.
        for (int i = 0; i < 200; ++i) {
            store->setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        }
        ASSERT_TRUE(store->commit());
    }
    // Keep the header page intact and scribble over the pages of the table.
    std::string bytes = readBytes(file_);
    // The damage starts at byte 4096, so the file must be longer than one page; this asks for more
    // than 12288 bytes.
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // The cast keeps the low byte, so the pattern changes from byte to byte: at i = 4096, 0xA5 ^
    // 0x1000 is 0x10A5, which is stored as 0xA5.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    writeBytes(file_, bytes);

    auto opened = KeyValueStore::open(file_);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find(file_.string()), std::string::npos) << opened.error;
    EXPECT_EQ(readBytes(file_), bytes);
}

// A database of someone else's that happens to have a "kv" is refused, and not a byte of it
// changes: not even the journal mode in its header.
TEST_F(KeyValueStoreTest, AKvOfAnotherShapeIsRefusedAndTheFileLeftAsItWas) {
    // The schemas differ from the store's own in column names, primary key, number of columns or
    // key type. In the last two, kv is a view and an index; SQLite keeps these names together with
    // those of tables, so finding the name alone is not enough.
    const char* schemas[] = {
        "CREATE TABLE kv (name TEXT, data BLOB); INSERT INTO kv VALUES ('a', x'00')",
        "CREATE TABLE kv (key TEXT, value TEXT)",
        "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT, extra INTEGER)",
        "CREATE TABLE kv (key INTEGER PRIMARY KEY, value TEXT)",
        "CREATE TABLE t (key TEXT PRIMARY KEY, value TEXT); CREATE VIEW kv AS SELECT * FROM t",
        "CREATE TABLE t (key TEXT, value TEXT); CREATE INDEX kv ON t (key)",
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        // Every schema starts from a new file, as a kv left by the row before would make its
        // CREATE fail.
        std::filesystem::remove(file_);
        {
            // Closed at the end of the block, so that the bytes read next are the finished file.
            RawConnection raw(file_);
            ASSERT_TRUE(raw.exec(schema));
        }
        const std::string before = readBytes(file_);
        auto opened = KeyValueStore::open(file_);
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find(file_.string()), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find("unexpected shape"), std::string::npos) << opened.error;
        EXPECT_EQ(readBytes(file_), before);
        // Switching to the write-ahead log before checking the shape could leave side files here.
        EXPECT_EQ(fileNames(dir_.path()), std::set<std::string>{"store.sqlite3"});
    }

    // The shape this store makes is taken as its own, also from a file made elsewhere.
    std::filesystem::remove(file_);
    {
        RawConnection raw(file_);
        ASSERT_TRUE(
            raw.exec("CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                     "INSERT INTO kv VALUES ('data', 'kept')"));
    }
    EXPECT_EQ(openStore()->getString("data"), "kept");
}

TEST_F(KeyValueStoreTest, UnopenablePathGivesAnErrorNamingIt) {
    writeBytes(dir_.path() / "plain-file", "x");
    // The parent is a plain file, so no directory can be made there and nothing can be opened
    // below it.
    std::filesystem::path path = dir_.path() / "plain-file" / "store.sqlite3";
    auto opened = KeyValueStore::open(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find(path.string()), std::string::npos) << opened.error;

    // Here the path exists but is a directory, which SQLite can't open as a database.
    auto directory = KeyValueStore::open(dir_.path());
    EXPECT_FALSE(directory);
    EXPECT_NE(directory.error.find(dir_.path().string()), std::string::npos) << directory.error;
}

}  // namespace

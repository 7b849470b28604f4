/*
 * Keeps string pairs in one SQLite table behind an in-memory buffer of changes. open() makes the
 * connection and hands out the store only after prepare() has checked the file, set it up and
 * compiled the three statements that later calls reuse. Reads look in pending_ first and go to the
 * file through readFile(); setters pass through bufferChange(), which compares with the file, and
 * commit() carries the buffer over in one transaction. The reused statements are reset after each
 * step, so they hold no lock or borrowed string between calls.
 */
#include "platform/storage/kv_store.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

// How long a write waits for another process holding the file's write lock.
constexpr int kBusyTimeoutMs = 500;

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The bound strings outlive the step, and every statement is reset right after it.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs a statement to completion; for the integrity check, collects its first message.
bool stepAll(sqlite3_stmt* stmt, std::string* firstRow) {
    // After the loop `rc` tells a finished statement from a failed one. `firstRow` stays empty
    // when no row came, which checkTable() takes to mean that no "kv" exists yet.
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (firstRow != nullptr && firstRow->empty()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            *firstRow = text != nullptr ? text : "";
        }
    }
    return rc == SQLITE_DONE;
}

}  // namespace

KeyValueStore::OpenResult KeyValueStore::open(const std::filesystem::path& path) {
    OpenResult result;
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            result.error = path.string() + ": cannot create its directory: " + ec.message();
            return result;
        }
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message, so the text is copied
        // before the close. The handle is null when SQLite could not allocate it; the message then
        // comes from the code alone, and closing null does nothing.
        result.error = path.string() + ": cannot open store: " +
                       (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return result;
    }
    // From here the store owns `db`: if prepare() fails, destroying `store` on return closes the
    // connection. The constructor is private, which rules out std::make_unique.
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(path, db));
    result.error = store->prepare();
    if (result.error.empty()) result.store = std::move(store);
    return result;
}

KeyValueStore::KeyValueStore(std::filesystem::path path, sqlite3* db)
    : path_(std::move(path)), db_(db) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

// Statements go before the connection, because sqlite3_close refuses to close one that still has
// unfinalized statements. After a failed prepare() some of the three are still null, which
// sqlite3_finalize accepts.
KeyValueStore::~KeyValueStore() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
}

// Checks the file before anything writes to it, so that a file which is not a healthy store is
// reported and left byte for byte as it was.
std::string KeyValueStore::prepare() {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        return fail("cannot read store");
    }
    std::string verdict;
    bool checked = stepAll(check, &verdict);
    sqlite3_finalize(check);
    if (!checked) return fail("cannot read store");
    // A healthy file yields the single row "ok"; otherwise the rows describe problems, and the
    // first one goes into the message.
    if (verdict != "ok") return lastError_ = path_.string() + ": store is damaged: " + verdict;
    if (std::string shape = checkTable(); !shape.empty()) return lastError_ = shape;

    // The order matters: these are the first statements that may change the file, and the table
    // must exist before the statements below can be compiled against it.
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=FULL") ||
        !exec(db_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)")) {
        return fail("cannot set up store");
    }
    if (sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &select_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &erase_, nullptr) !=
            SQLITE_OK) {
        return fail("store table has an unexpected shape");
    }
    return {};
}

// An existing "kv" must be the table this store creates: key TEXT PRIMARY KEY, value TEXT.
// Anything else (another shape, a view, an index of that name) is refused here, before the
// store changes the file's journal mode.
std::string KeyValueStore::checkTable() {
    const std::string refused = path_.string() + ": store table has an unexpected shape: ";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE name = 'kv'", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return fail("cannot read store");
    std::string type;
    const bool read = stepAll(stmt, &type);
    sqlite3_finalize(stmt);
    if (!read) return fail("cannot read store");
    if (type.empty()) return {};  // a new store: the table is created next
    if (type != "table") return refused + "\"kv\" is a " + type;

    if (sqlite3_prepare_v2(db_, "SELECT name, lower(type), pk FROM pragma_table_info('kv')", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return fail("cannot read store");
    std::vector<std::string> columns;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [stmt](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return std::string(t != nullptr ? t : "");
        };
        // Each column becomes one string, so that names, types, key and order are compared in one
        // go. The table created by prepare() gives "key text pk" and "value text"; a BLOB value
        // column would give "value blob" and be refused. The type is lowercased in the query, so
        // its spelling in the file does not matter.
        columns.push_back(text(0) + " " + text(1) +
                          (sqlite3_column_int(stmt, 2) == 1 ? " pk" : ""));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail("cannot read store");
    if (columns != std::vector<std::string>{"key text pk", "value text"}) {
        std::string found;
        for (const std::string& c : columns) found += (found.empty() ? "" : ", ") + c;
        return refused + "columns (" + found + ")";
    }
    return {};
}

// Reads the connection's most recent error, so it must run before another SQLite call on db_ can
// replace that. It is const, with lastError_ mutable, because const reads report failures too.
std::string KeyValueStore::fail(const char* what) const {
    lastError_ = path_.string() + ": " + what + ": " + sqlite3_errmsg(db_);
    return lastError_;
}

std::optional<std::string> KeyValueStore::readFile(const std::string& key, bool* ok) const {
    if (ok) *ok = true;
    bindText(select_, 1, key);
    std::optional<std::string> value;
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        // Taking the bytes with their length keeps zero bytes inside a value. SQLite gives a null
        // pointer for an empty value, which must still count as present, not absent. The copy is
        // made before the reset below, which ends the life of `data`.
        const void* data = sqlite3_column_blob(select_, 0);
        int size = sqlite3_column_bytes(select_, 0);
        value.emplace(data != nullptr ? static_cast<const char*>(data) : "",
                      static_cast<std::size_t>(size));
    } else if (rc != SQLITE_DONE) {
        fail("cannot read key");
        if (ok) *ok = false;
    }
    // The reset ends the read and readies the statement for the next key. Clearing drops the
    // pointer to `key`, which was bound without a copy and belongs to the caller.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return value;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    // A buffered delete is an entry holding nullopt: it answers with `fallback` and the file is
    // not asked, though the key may still be there.
    if (auto it = pending_.find(key); it != pending_.end()) {
        return it->second.value_or(fallback);
    }
    return readFile(key).value_or(fallback);
}

bool KeyValueStore::hasKey(const std::string& key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return it->second.has_value();
    return readFile(key).has_value();
}

void KeyValueStore::setString(const std::string& key, std::string value) {
    bufferChange(key, std::move(value));
}

void KeyValueStore::deleteKey(const std::string& key) {
    bufferChange(key, std::nullopt);
}

void KeyValueStore::bufferChange(const std::string& key, std::optional<std::string> value) {
    // When the file cannot be read the change is buffered: at worst written again, never lost.
    bool read = false;
    // The left side has to run first, since it sets `read`. With "5" in the file, setting "7"
    // buffers it, and setting "5" again erases that entry. A failed read also returns nullopt, so
    // without the `read` test deleting a key would pass for no change.
    if (readFile(key, &read) == value && read)
        pending_.erase(key);
    else
        pending_.insert_or_assign(key, std::move(value));
}

// Must run inside the transaction commit() has opened. It stops at the first failing change and
// leaves pending_ alone; undoing the changes already made is up to the caller.
bool KeyValueStore::writePending() {
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* stmt = value ? upsert_ : erase_;
        bindText(stmt, 1, key);
        if (value) bindText(stmt, 2, *value);
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

bool KeyValueStore::commit() {
    if (pending_.empty()) return true;
    // IMMEDIATE takes the write lock up front, so a lock held by another process shows here, after
    // the busy timeout, before any change is made. On failure no transaction is open and there is
    // nothing to roll back.
    if (!exec(db_, "BEGIN IMMEDIATE")) {
        fail("cannot commit");
        return false;
    }
    if (!writePending() || !exec(db_, "COMMIT")) {
        // The message is taken before the ROLLBACK, which would replace it with its own outcome.
        fail("cannot commit");
        // A failed COMMIT may leave the transaction open; end it so the next commit starts clean.
        if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
        return false;
    }
    // The buffer may go only once COMMIT has succeeded; the failure returns above keep it whole
    // for a retry.
    pending_.clear();
    lastError_.clear();
    return true;
}

}  // namespace engine

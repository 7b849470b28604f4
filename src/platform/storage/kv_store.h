#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The platform's persistent key-value store: string keys to string values, kept in one SQLite
/// file (WAL journal, synchronous=FULL).
///
/// Sets and deletes are buffered in memory; reads see the buffer at once. commit() writes the whole
/// buffer in one transaction and returns only once it is durable. Destroying the store without
/// commit() drops the buffer, so a crash loses the unsaved change and never the value saved before
/// it. Single-threaded: use one store from one thread.
class KeyValueStore {
  public:
    /// Outcome of open(): the store, or an error naming the file and the cause.
    struct OpenResult {
        std::unique_ptr<KeyValueStore> store;
        std::string error;
        explicit operator bool() const { return store != nullptr; }
    };

    /// Opens or creates the store at `path`, creating missing parent directories. A file that is
    /// not a readable store (not SQLite, damaged, a table of another shape) gives an error and is
    /// left exactly as it was: it is never deleted or rewritten.
    static OpenResult open(const std::filesystem::path& path);

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// The value of `key` (buffered change first, then the file), or `fallback` if there is none.
    /// A read that fails in SQLite answers `fallback` and leaves the message in lastError().
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    bool hasKey(const std::string& key) const;

    /// Buffer a change; it reaches the file at the next successful commit(). A change that
    /// leaves the key as the file already holds it is none: nothing is buffered (and an earlier
    /// buffered change of that key is dropped), so a commit of an unchanged value writes and
    /// syncs nothing.
    void setString(const std::string& key, std::string value);
    void deleteKey(const std::string& key);

    /// Writes all buffered changes in one transaction. True once they are durable (the buffer is
    /// then empty). On failure nothing of the buffer is written, the buffer is kept for a later
    /// commit() to retry, and the message (file and cause) is returned by lastError().
    bool commit();

    /// Number of keys with a change not yet committed.
    std::size_t pendingCount() const { return pending_.size(); }

    /// Message of the last failed operation; cleared by a successful commit().
    const std::string& lastError() const { return lastError_; }

    const std::filesystem::path& path() const { return path_; }

  private:
    KeyValueStore(std::filesystem::path path, sqlite3* db);

    std::string prepare();
    std::string checkTable();
    std::string fail(const char* what) const;
    // ok (when given) tells a failed read from an absent key.
    std::optional<std::string> readFile(const std::string& key, bool* ok = nullptr) const;
    bool writePending();
    void bufferChange(const std::string& key, std::optional<std::string> value);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    // Buffered changes: a value to write, or nullopt for a delete.
    std::map<std::string, std::optional<std::string>, std::less<>> pending_;
    mutable std::string lastError_;
};

}  // namespace engine

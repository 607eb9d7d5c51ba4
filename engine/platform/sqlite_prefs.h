#pragma once
// The desktop preference store: one SQLite file (prefs.sqlite3 in the data folder) with the
// table prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL).
//
// The file is in WAL mode with synchronous=FULL, and every Set is its own transaction
// (BEGIN IMMEDIATE, upsert, COMMIT), so a value is on disk when Set returns and a crash or a
// power cut leaves either the old value or the new one, never a mix. That costs a fraction of
// a millisecond per save (bench_prefs measures it); the game saves a handful of times per
// round, so durability wins over WAL + synchronous=NORMAL, several times faster but liable to
// lose the last saves in a power cut.
//
// Opening switches the file to WAL (recorded in the file) and creates the prefs table if it
// is missing; other tables in the file are left alone. A save waits up to half a second for
// another process that holds the write lock, then fails with "database is locked".
//
// Other modules may keep their own tables in the same file (the analytics queue) through
// Handle(): the same connection, used from the same thread, and never with a transaction of
// theirs open when Set is called (Set would fail: transactions do not nest).

#include <memory>
#include <optional>
#include <string>

#include "engine/core/prefs.h"
#include "engine/core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The file name of the store inside the data folder.
inline constexpr char kPrefsFileName[] = "prefs.sqlite3";

class SqlitePrefStore final : public PrefStore {
public:
    /// Opens or creates the store (its folder must exist); errors leave the file untouched.
    [[nodiscard]] static Result<std::unique_ptr<SqlitePrefStore>> Open(const std::string& path);

    /// Closes the connection; other users of Handle() must have finalised their statements.
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    /// What is committed in the file, by any connection; a failed read is logged, reads absent.
    bool Has(const std::string& key) const override;
    /// What is committed in the file, by any connection; a failed read is logged, reads absent.
    std::optional<std::string> Get(const std::string& key) const override;
    /// One durable transaction, rolled back on failure; the error carries SQLite's message.
    Result<void> Set(const std::string& key, const std::string& value) override;

    /// The connection, owned by the store, for modules that keep their own tables in the file.
    [[nodiscard]] sqlite3* Handle() const { return db_; }
    /// The path the store was opened with.
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    SqlitePrefStore(sqlite3* db, std::string path);

    sqlite3* db_;
    std::string path_;
    // Prepared once in Open and reused by every call.
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

}  // namespace engine

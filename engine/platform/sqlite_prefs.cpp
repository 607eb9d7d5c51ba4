#include "engine/platform/sqlite_prefs.h"

#include <sqlite3.h>

#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// How long a save waits for another process (a second copy of the game, a tool) that holds
// the file's write lock before it gives up with "database is locked". Long enough to ride
// out another process's save, short enough that a stuck one costs the game only a hitch.
constexpr int kBusyTimeoutMs = 500;

// SQLite's own default limit on a text value; a larger string would not fit its int length.
constexpr std::size_t kMaxTextBytes = 1'000'000'000;

// SQLite's message for the last failure on the connection, read before anything else runs on
// it (a reset or a rollback would replace it).
std::string LastError(sqlite3* db, int code) {
    const char* message = sqlite3_errmsg(db);
    if (message == nullptr || *message == '\0') message = sqlite3_errstr(code);
    return message;
}

// Steps a statement that returns no rows to completion and makes it ready for the next use.
// Returns the empty string, or SQLite's message.
std::string Run(sqlite3* db, sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    std::string error;
    if (code != SQLITE_DONE) error = LastError(db, code);
    sqlite3_reset(statement);
    return error;
}

int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_STATIC: the caller's string outlives the step, and the binding is cleared after.
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefStore::~SqlitePrefStore() {
    for (sqlite3_stmt* statement : {get_, begin_, upsert_, commit_, rollback_}) {
        sqlite3_finalize(statement);
    }
    // close_v2 rather than close: should another module still hold a statement on this
    // connection, it closes once that is finalised instead of leaking the connection.
    sqlite3_close_v2(db_);
}

Result<std::unique_ptr<SqlitePrefStore>> SqlitePrefStore::Open(const std::string& path) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The store owns the connection from here on, so every early return closes it. (SQLite
    // hands out a connection even when the open fails, to carry the message.)
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(db, path));
    const auto failure = [&](const char* what, int code) {
        return Error{"preference store '" + path + "': " + what + ": " + LastError(db, code)};
    };
    if (opened != SQLITE_OK) return failure("cannot open", opened);

    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // The first statement is the first read of the file: a file that is not a database fails
    // here, before anything is written to it. journal_mode answers with the mode in force;
    // if the file system cannot do WAL (no shared memory), SQLite keeps a rollback journal,
    // which with synchronous=FULL is just as durable, only slower, so that is not an error.
    sqlite3_stmt* journal = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &journal, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(journal);
    if (code != SQLITE_ROW) {
        Error error = failure("cannot read", code);
        sqlite3_finalize(journal);
        return error;
    }
    sqlite3_finalize(journal);

    code =
        sqlite3_exec(db,
                     "PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);",
                     nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failure("cannot set up", code);

    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&store->get_, "SELECT value FROM prefs WHERE key = ?1"},
        {&store->begin_, "BEGIN IMMEDIATE"},
        {&store->upsert_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&store->commit_, "COMMIT"},
        {&store->rollback_, "ROLLBACK"},
    };
    for (const auto& [slot, sql] : statements) {
        code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (code != SQLITE_OK) return failure("cannot prepare its statements", code);
    }
    return store;
}

bool SqlitePrefStore::Has(const std::string& key) const {
    return Get(key).has_value();
}

std::optional<std::string> SqlitePrefStore::Get(const std::string& key) const {
    std::optional<std::string> value;
    if (key.size() > kMaxTextBytes) return value;
    int code = BindText(get_, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(get_);
    if (code == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
        const int size = sqlite3_column_bytes(get_, 0);
        value.emplace(text != nullptr ? text : "", static_cast<std::size_t>(size));
    } else if (code != SQLITE_DONE) {
        // The interface has no room for a read error, and the caller will treat the value as
        // absent; say so, so that a record replaced by defaults afterwards can be traced.
        Log::Error("prefs", "preference store '" + path_ + "': cannot read '" + key +
                                "': " + LastError(db_, code));
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return value;
}

Result<void> SqlitePrefStore::Set(const std::string& key, const std::string& value) {
    const auto failure = [&](const std::string& why) {
        return Error{"preference store '" + path_ + "': cannot save '" + key + "': " + why};
    };
    if (key.size() > kMaxTextBytes || value.size() > kMaxTextBytes) {
        return failure("value too large");
    }

    // Nothing to roll back when BEGIN fails: the transaction never started (and if the
    // connection is inside someone else's transaction, that one is not ours to end).
    std::string error = Run(db_, begin_);
    if (!error.empty()) return failure(error);

    int code = BindText(upsert_, 1, key);
    if (code == SQLITE_OK) code = BindText(upsert_, 2, value);
    if (code == SQLITE_OK) code = sqlite3_step(upsert_);
    if (code != SQLITE_DONE) error = LastError(db_, code);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);

    if (error.empty()) error = Run(db_, commit_);
    if (error.empty()) return {};

    // A failed statement or COMMIT may leave the transaction open; end it, so the old value
    // stays and the next save can begin. (Some I/O errors already rolled it back.)
    if (sqlite3_get_autocommit(db_) == 0) (void)Run(db_, rollback_);
    return failure(error);
}

}  // namespace engine

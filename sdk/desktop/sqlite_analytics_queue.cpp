/*
 * Stores analytics events as table rows through one INSERT statement, prepared once in Open and
 * reused by each Enqueue. Open creates the table first, because SQLite resolves table names while
 * preparing. The object owns the statement but only borrows the connection, so it must be
 * destroyed before the connection closes.
 */
#include "sdk/desktop/sqlite_analytics_queue.h"

#include <sqlite3.h>

#include "engine/core/log.h"

namespace sdk {

engine::Result<std::unique_ptr<SqliteAnalyticsQueue>> SqliteAnalyticsQueue::Open(sqlite3* db) {
    if (!db) return engine::Error{"analytics queue: no database"};
    char* message = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS analytics(id INTEGER PRIMARY KEY, time TEXT NOT "
                     "NULL, name TEXT NOT NULL, level INTEGER, attempt INTEGER)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = std::string("analytics queue: ") + (message ? message : "unknown error");
        // SQLite allocated this text, so it is copied into the error before being freed.
        sqlite3_free(message);
        return engine::Error{error};
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO analytics(time, name, level, attempt) VALUES "
                           "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?1, ?2, ?3)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        return engine::Error{std::string("analytics queue: ") + sqlite3_errmsg(db)};
    }
    return std::unique_ptr<SqliteAnalyticsQueue>(new SqliteAnalyticsQueue(db, insert));
}

SqliteAnalyticsQueue::~SqliteAnalyticsQueue() { sqlite3_finalize(insert_); }

bool SqliteAnalyticsQueue::Enqueue(const AnalyticsEvent& event) {
    sqlite3_reset(insert_);
    // Bindings survive a reset: without this, a game start recorded after an event of level 4
    // would be stored with level 4 instead of NULL.
    sqlite3_clear_bindings(insert_);
    sqlite3_bind_text(insert_, 1, event.name.c_str(), -1, SQLITE_TRANSIENT);
    if (event.level) sqlite3_bind_int(insert_, 2, *event.level);
    if (event.attempt) sqlite3_bind_int(insert_, 3, *event.attempt);
    const int rc = sqlite3_step(insert_);
    // After a failed step the reset reports the same error again, so sqlite3_errmsg below still
    // describes that failure.
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) {
        engine::Log::Error("sdk", std::string("analytics queue: ") + sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

}  // namespace sdk

#pragma once
// The desktop analytics queue: events kept in the table
//   analytics(id INTEGER PRIMARY KEY, time TEXT NOT NULL, name TEXT NOT NULL,
//             level INTEGER, attempt INTEGER)
// of the preference store's SQLite file (SqlitePrefStore::Handle()), ready for a future
// uploader. `time` is the UTC wall-clock time of the insert in ISO 8601 with milliseconds;
// the game start has no level or attempt (NULL). Each insert is one statement, so durable
// when it returns, and never inside a transaction of the store's.
//
// Linked only by the desktop program (target dogrun_sdk_desktop): the game library stays
// free of SQLite.

#include <memory>
#include <string>

#include "engine/core/result.h"
#include "sdk/analytics_queue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

class SqliteAnalyticsQueue final : public AnalyticsQueue {
public:
    /// Creates the table if it is missing. `db` stays owned by its store, which must outlive
    /// the queue.
    [[nodiscard]] static engine::Result<std::unique_ptr<SqliteAnalyticsQueue>> Open(sqlite3* db);
    ~SqliteAnalyticsQueue() override;
    SqliteAnalyticsQueue(const SqliteAnalyticsQueue&) = delete;
    SqliteAnalyticsQueue& operator=(const SqliteAnalyticsQueue&) = delete;

    /// Inserts one row; a failure is logged (subsystem "sdk") and returns false.
    bool Enqueue(const AnalyticsEvent& event) override;

private:
    SqliteAnalyticsQueue(sqlite3* db, sqlite3_stmt* insert) : db_(db), insert_(insert) {}
    sqlite3* db_;
    sqlite3_stmt* insert_;
};

}  // namespace sdk

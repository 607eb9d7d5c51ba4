#pragma once
// Analytics events kept in the preference store's SQLite file, in the table
//   analytics(id INTEGER PRIMARY KEY, time TEXT NOT NULL, name TEXT NOT NULL,
//             level INTEGER, attempt INTEGER)
// ready for a future uploader. `time` is the UTC wall-clock time of the event in ISO 8601 with
// milliseconds; an event without a level or attempt stores NULL. The table keeps the newest
// kMaxAnalyticsRows rows: each write drops the oldest beyond that.
//
// An event is written when it is appended, in its own transaction, never inside one of the
// store's. When the file cannot take it (another program holds the write lock, which the
// game thread waits for at most kBusyTimeoutMs; a full disk), the event waits in memory, in
// order, with the others that wait (at most kMaxAnalyticsRows: the oldest go first), and they
// are written together at the next event or at Poll, once a second. One message per outage,
// not per event.
//
// The table shares the store's connection, which only this class and the store itself touch:
// the store hands no raw connection out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefStore;

/// The most rows the analytics table keeps (about two events a round: the last few hundred
/// rounds, some 60 KB).
inline constexpr int kMaxAnalyticsRows = 1000;

/// One row of the table, as the caller gives it (the time is added when it is appended).
struct AnalyticsRow {
    std::string name;
    std::optional<std::int32_t> level;
    std::optional<std::int32_t> attempt;
};

class SqliteAnalyticsTable {
public:
    using Clock = std::chrono::steady_clock;

    /// Creates the table in the store's file if it is missing. The store must outlive the
    /// table. `subsystem` names the table's log records.
    [[nodiscard]] static Result<std::unique_ptr<SqliteAnalyticsTable>> Open(SqlitePrefStore& store,
                                                                            std::string subsystem);
    /// Writes what still waits, waiting for the lock as the store does when it closes; logs
    /// what could not be written.
    ~SqliteAnalyticsTable();
    SqliteAnalyticsTable(const SqliteAnalyticsTable&) = delete;
    SqliteAnalyticsTable& operator=(const SqliteAnalyticsTable&) = delete;

    /// Writes the row, after those that wait; keeps it waiting when the file cannot take it.
    /// A row is never refused (only the oldest waiting ones are dropped, past the cap).
    void Append(AnalyticsRow row);
    /// Retries the waiting rows if a second has passed since the last try; once a frame.
    void Poll(Clock::time_point now);
    /// Writes the waiting rows now; an error while they still wait.
    Result<void> Flush();
    /// Rows waiting in memory.
    [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }

private:
    struct Waiting {
        AnalyticsRow row;
        std::string time;
    };
    SqliteAnalyticsTable(sqlite3* db, std::string subsystem)
        : db_(db), subsystem_(std::move(subsystem)) {}
    // Writes the waiting rows and trims the table in one transaction; SQLite's result code.
    int Write(std::string& error);

    sqlite3* db_;
    std::string subsystem_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* trim_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::deque<Waiting> waiting_;
    bool outage_ = false;  // said once; cleared when the rows are written
    Clock::time_point lastTry_{};
};

}  // namespace engine

#pragma once
// The desktop analytics queue: events kept in the table
//   analytics(id INTEGER PRIMARY KEY, time TEXT NOT NULL, name TEXT NOT NULL,
//             level INTEGER, attempt INTEGER)
// of the preference store's SQLite file (SqlitePrefStore::Handle()), ready for a future
// uploader. `time` is the UTC wall-clock time of the event in ISO 8601 with milliseconds; the
// game start has no level or attempt (NULL). The table keeps the newest kMaxAnalyticsRows
// rows: each write drops the oldest beyond that.
//
// An event is written when it is enqueued, in its own transaction, never inside one of the
// store's. When the file cannot take it (another program holds the write lock, which the
// game thread waits for at most kBusyTimeoutMs; a full disk), the event waits in memory, in
// order, with the others that wait (at most kMaxAnalyticsRows: the oldest go first), and they
// are written together at the next event or at Poll, once a second. One message per outage,
// not per event.
//
// Linked only by the desktop program (target dogrun_sdk_desktop): the game library stays
// free of SQLite.

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/result.h"
#include "sdk/analytics_queue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

/// The most rows the analytics table keeps (about two events a round: the last few hundred
/// rounds, some 60 KB).
inline constexpr int kMaxAnalyticsRows = 1000;

class SqliteAnalyticsQueue final : public AnalyticsQueue {
public:
    using Clock = std::chrono::steady_clock;

    /// Creates the table if it is missing. `db` stays owned by its store, which must outlive
    /// the queue.
    [[nodiscard]] static engine::Result<std::unique_ptr<SqliteAnalyticsQueue>> Open(sqlite3* db);
    /// Writes what still waits, waiting for the lock as the store does when it closes; logs
    /// what could not be written.
    ~SqliteAnalyticsQueue() override;
    SqliteAnalyticsQueue(const SqliteAnalyticsQueue&) = delete;
    SqliteAnalyticsQueue& operator=(const SqliteAnalyticsQueue&) = delete;

    /// Writes the event, after those that wait; keeps it waiting when the file cannot take it.
    /// True: an event is never refused (only the oldest waiting ones are dropped, past the cap).
    bool Enqueue(const AnalyticsEvent& event) override;
    /// Retries the waiting events if a second has passed since the last try; once a frame.
    void Poll(Clock::time_point now);
    /// Writes the waiting events now; an error while they still wait.
    engine::Result<void> Flush();
    /// Events waiting in memory.
    [[nodiscard]] std::size_t waiting() const { return waiting_.size(); }

private:
    struct Waiting {
        AnalyticsEvent event;
        std::string time;
    };
    SqliteAnalyticsQueue(sqlite3* db) : db_(db) {}
    // Writes the waiting events and trims the table in one transaction; SQLite's result code.
    int Write(std::string& error);

    sqlite3* db_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* trim_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::deque<Waiting> waiting_;
    bool outage_ = false;  // said once; cleared when the events are written
    Clock::time_point lastTry_{};
};

}  // namespace sdk

#pragma once
// The desktop analytics queue: the publisher events kept in the analytics table of the
// preference store's SQLite file (engine/platform/sqlite_analytics_table.h says how and when
// they are written), ready for a future uploader.
//
// Linked only by the desktop program (target dogrun_sdk_desktop): the game library stays
// free of the desktop platform.

#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/core/result.h"
#include "engine/platform/sqlite_analytics_table.h"
#include "sdk/analytics_queue.h"

namespace sdk {

class SqliteAnalyticsQueue final : public AnalyticsQueue {
public:
    using Clock = engine::SqliteAnalyticsTable::Clock;

    /// Creates the table in the store's file if it is missing; the store must outlive the queue.
    [[nodiscard]] static engine::Result<std::unique_ptr<SqliteAnalyticsQueue>> Open(
        engine::SqlitePrefStore& store) {
        auto table = engine::SqliteAnalyticsTable::Open(store, "sdk");
        if (!table) return engine::Error{table.error()};
        return std::unique_ptr<SqliteAnalyticsQueue>(
            new SqliteAnalyticsQueue(std::move(table).value()));
    }

    /// Writes the event, after those that wait; keeps it waiting when the file cannot take it.
    /// True: an event is never refused (only the oldest waiting ones are dropped, past the cap).
    bool Enqueue(const AnalyticsEvent& event) override {
        table_->Append({event.name, event.level, event.attempt});
        return true;
    }
    /// Retries the waiting events if a second has passed since the last try; once a frame.
    void Poll(Clock::time_point now) { table_->Poll(now); }
    /// Writes the waiting events now; an error while they still wait.
    engine::Result<void> Flush() { return table_->Flush(); }
    /// Events waiting in memory.
    [[nodiscard]] std::size_t waiting() const { return table_->waiting(); }

private:
    explicit SqliteAnalyticsQueue(std::unique_ptr<engine::SqliteAnalyticsTable> table)
        : table_(std::move(table)) {}
    std::unique_ptr<engine::SqliteAnalyticsTable> table_;
};

}  // namespace sdk

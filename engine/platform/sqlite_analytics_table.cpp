/*
 * Queues analytics events in memory and writes them to a table in the preference store's database,
 * over that store's own connection. Append stamps and queues an event, then Flush has Write put
 * the whole queue through one transaction. The queue is cleared only on success, so a failed write
 * leaves the events for the next Append, Poll or the destructor. The connection is borrowed, so
 * the store must outlive the table.
 */
#include "engine/platform/sqlite_analytics_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/platform/sqlite_prefs.h"

namespace engine {
namespace {

// ISO 8601 UTC with milliseconds: 2025-03-14T10:15:02.123Z.
std::string NowText() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];  // room for any year the format could print
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// The message is read before the reset; the reset lets the statement run again and stops it
// holding a transaction open.
int Step(sqlite3* db, sqlite3_stmt* statement, std::string& error) {
    const int code = sqlite3_step(statement);
    if (code != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_reset(statement);
    return code;
}

// Extended result codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY.
bool LockedOut(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

}  // namespace

Result<std::unique_ptr<SqliteAnalyticsTable>> SqliteAnalyticsTable::Open(SqlitePrefStore& store,
                                                                         std::string subsystem) {
    sqlite3* db = store.db_;
    char* message = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS analytics(id INTEGER PRIMARY KEY, time TEXT NOT "
                     "NULL, name TEXT NOT NULL, level INTEGER, attempt INTEGER)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error =
            std::string("analytics queue: ") + (message ? message : "unknown error");
        sqlite3_free(message);
        return Error{error};
    }
    std::unique_ptr<SqliteAnalyticsTable> table(new SqliteAnalyticsTable(db, std::move(subsystem)));
    // The rows are numbered in insertion order (the oldest row is never the last one, so the
    // numbers never go back): everything more than the cap below the newest goes.
    const std::string trim =
        "DELETE FROM analytics WHERE id <= (SELECT max(id) FROM analytics) - " +
        std::to_string(kMaxAnalyticsRows);
    // With a cap of 100 and a newest id of 250, the trim deletes ids up to 150 and leaves 151 to
    // 250.
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&table->begin_, "BEGIN IMMEDIATE"},
        {&table->insert_,
         "INSERT INTO analytics(time, name, level, attempt) VALUES (?1, ?2, ?3, ?4)"},
        {&table->trim_, trim.c_str()},
        {&table->commit_, "COMMIT"},
        {&table->rollback_, "ROLLBACK"},
    };
    for (const auto& [slot, sql] : statements) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr) !=
            SQLITE_OK) {
            return Error{std::string("analytics queue: ") + sqlite3_errmsg(db)};
        }
    }
    return table;
}

SqliteAnalyticsTable::~SqliteAnalyticsTable() {
    if (!waiting_.empty()) {
        sqlite3_busy_timeout(db_, kCloseWaitMs);
        const std::size_t n = waiting_.size();
        if (Result<void> flushed = Flush(); !flushed) {
            Log::Error(subsystem_,
                       "analytics queue: " + std::to_string(n) + " event" + (n == 1 ? "" : "s") +
                           " could not be written before closing (" + flushed.error() + ")");
        }
        // The preference store uses this connection too, so the closing timeout must not stay on
        // it.
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    for (sqlite3_stmt* statement : {begin_, insert_, trim_, commit_, rollback_}) {
        sqlite3_finalize(statement);
    }
}

int SqliteAnalyticsTable::Write(std::string& error) {
    // BEGIN IMMEDIATE asks for the write lock at once, so a database locked by another writer
    // shows up here, before a row is inserted.
    int code = Step(db_, begin_, error);
    if (code != SQLITE_DONE) return code;
    for (const Waiting& w : waiting_) {
        sqlite3_bind_text(insert_, 1, w.time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, w.row.name.c_str(), -1, SQLITE_TRANSIENT);
        // An absent level or attempt is left unbound, which SQLite stores as NULL; clearing the
        // bindings after each row keeps the previous row's numbers out.
        if (w.row.level) sqlite3_bind_int(insert_, 3, *w.row.level);
        if (w.row.attempt) sqlite3_bind_int(insert_, 4, *w.row.attempt);
        code = Step(db_, insert_, error);
        sqlite3_clear_bindings(insert_);
        if (code != SQLITE_DONE) break;
    }
    if (code == SQLITE_DONE) code = Step(db_, trim_, error);
    if (code == SQLITE_DONE) code = Step(db_, commit_, error);
    if (code == SQLITE_DONE) return SQLITE_OK;
    // Some errors make SQLite roll back by itself; autocommit is off only while the transaction is
    // still open. The rollback's own message is dropped, so the caller gets the error that caused
    // it.
    if (sqlite3_get_autocommit(db_) == 0) {
        std::string ignored;
        (void)Step(db_, rollback_, ignored);
    }
    return code;
}

Result<void> SqliteAnalyticsTable::Flush() {
    if (waiting_.empty()) return {};
    // Set before the attempt, so a failed one also delays Poll's next retry.
    lastTry_ = Clock::now();
    std::string error;
    const int code = Write(error);
    if (code == SQLITE_OK) {
        if (outage_) {
            Log::Info(subsystem_, "analytics queue: the " + std::to_string(waiting_.size()) +
                                      " events that waited are written");
        }
        waiting_.clear();
        outage_ = false;
        return {};
    }
    // outage_ limits the log to one message per outage; later failures just return the error until
    // a write succeeds.
    if (!outage_) {
        outage_ = true;
        const std::string text =
            "analytics queue: events wait in memory until they can be "
            "written (" +
            error + ")";
        if (LockedOut(code)) {
            Log::Warning(subsystem_, text);
        } else {
            Log::Error(subsystem_, text);
        }
    }
    return Error{"analytics queue: " + error};
}

void SqliteAnalyticsTable::Append(AnalyticsRow row) {
    // Stamped on arrival, so an event that waits out an outage keeps its own time.
    waiting_.push_back({std::move(row), NowText()});
    while (waiting_.size() > static_cast<std::size_t>(kMaxAnalyticsRows)) waiting_.pop_front();
    (void)Flush();
}

void SqliteAnalyticsTable::Poll(Clock::time_point now) {
    if (waiting_.empty() || now - lastTry_ < kRetryInterval) return;
    (void)Flush();
}

}  // namespace engine

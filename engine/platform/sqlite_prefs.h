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
// Opening switches the file to WAL (recorded in the file), creates the prefs table if it is
// missing (other tables in the file are left alone) and checks the whole file with
// PRAGMA quick_check, so a file damaged anywhere fails to open instead of failing some read
// later. PrefsFolder (prefs_folder.h) decides what the game does then.
//
// Another program holding the write lock (a tool with BEGIN EXCLUSIVE): the game thread must
// not wait for it, so a write waits at most kBusyTimeoutMs for the lock. Then the write is
// deferred instead of failing: it is kept in memory, reads see it at once, and it goes to the
// file, together with everything else deferred, in one transaction at the next write or at
// Poll, once a second. One warning per outage. A kill during the outage loses what was
// deferred; closing the store waits up to kCloseWaitMs for the lock before giving up with an
// error. This is the one case in which a write is not durable when Set returns.
//
// The analytics table (sqlite_analytics_table.h) lives in the same file on the same
// connection, used from the same thread, never with a transaction of its own open when Set is
// called (Set would fail: transactions do not nest). The connection is handed to nobody else.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "engine/core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace testing_support {
struct StoreConnection;
}

/// The file name of the store inside the data folder.
inline constexpr char kPrefsFileName[] = "prefs.sqlite3";
/// How long a write waits for another program's write lock before it is deferred.
inline constexpr int kBusyTimeoutMs = 5;
/// How long closing the store waits for the lock to write what is still deferred.
inline constexpr int kCloseWaitMs = 1000;
/// How often Poll retries deferred writes.
inline constexpr std::chrono::milliseconds kRetryInterval{1000};

class SqlitePrefStore final : public PrefStore {
public:
    using Clock = std::chrono::steady_clock;

    /// Opens or creates the store (its folder must exist) and checks the file; errors leave
    /// the file untouched (beyond SQLite's own recovery of a WAL left by a crash).
    [[nodiscard]] static Result<std::unique_ptr<SqlitePrefStore>> Open(const std::string& path);

    /// Writes what is still deferred (waiting up to kCloseWaitMs), then closes the connection;
    /// an analytics table on the file must have gone first.
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    /// A deferred write if there is one, else what is committed in the file, by any connection.
    Result<std::optional<std::string>> Read(const std::string& key) const override;
    /// One durable transaction, rolled back on failure (the error carries SQLite's message);
    /// deferred, not failed, while another program holds the write lock.
    Result<void> Set(const std::string& key, const std::string& value) override;
    /// Like Set, for a removal.
    Result<void> Remove(const std::string& key) override;
    /// The keys in the file and those deferred, in byte order.
    Result<std::vector<std::string>> Keys(const std::string& prefix) const override;

    /// Whether writes wait in memory for the lock.
    [[nodiscard]] bool HasDeferredWrites() const { return !deferred_.empty(); }
    /// Retries the deferred writes if kRetryInterval has passed since the last try; the program
    /// calls it once a frame.
    void Poll(Clock::time_point now);
    /// Tries the deferred writes now; an error while they still wait.
    Result<void> Flush();

    /// The path the store was opened with.
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    friend class SqliteAnalyticsTable;               // shares the connection
    friend struct testing_support::StoreConnection;  // tests look at the file through it

    // A deferred write: the value, or nothing for a removal.
    using Writes = std::map<std::string, std::optional<std::string>>;

    SqlitePrefStore(sqlite3* db, std::string path);
    // Writes the deferred writes and `more` in one transaction; SQLite's result code.
    int Commit(const Writes& more, std::string& error);
    // Set and Remove: commit, defer while locked out, or fail.
    Result<void> Write(const std::string& key, std::optional<std::string> value);

    sqlite3* db_;
    std::string path_;
    Writes deferred_;
    Clock::time_point lastTry_{};
    // Prepared once in Open and reused by every call.
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
};

/// What a clean look at a store file that would not open found.
struct StoreFileCheck {
    enum class Verdict {
        Sound,    ///< nothing wrong with the file itself (or there is no file)
        Damaged,  ///< confirmed: not a database, a damaged one, or not a file at all
        Unknown,  ///< it could not be looked at (an I/O error, no permission): not damage
    };
    Verdict verdict = Verdict::Sound;
    std::string why;  ///< what was found, for the log
};

/// Looks at the file at `path` afresh: reads every byte of it and of its WAL with plain
/// reads (an I/O error there is a failing disk, not damage), opens it read-only and runs
/// PRAGMA quick_check. Changes nothing.
[[nodiscard]] StoreFileCheck CheckStoreFile(const std::string& path);

/// The rows of a store file's prefs table that can be read, for a second copy of the game, a
/// folder that cannot be written, or a damaged file. The file is opened read-only (through
/// its WAL when there is one), or as immutable where even that is impossible (a read-only
/// folder without the WAL's shared memory file). A damaged table is read from both ends up to
/// the damage.
struct StoreRows {
    std::map<std::string, std::string> rows;
    std::string error;  ///< empty when every row was read
};
[[nodiscard]] StoreRows ReadStoreRows(const std::string& path);

}  // namespace engine

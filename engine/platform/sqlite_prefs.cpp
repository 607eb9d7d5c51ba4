#include "engine/platform/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// SQLite's own default limit on a text value; a larger string would not fit its int length.
constexpr std::size_t kMaxTextBytes = 1'000'000'000;

// SQLite's message for the last failure on the connection, read before anything else runs on
// it (a reset or a rollback would replace it).
std::string LastError(sqlite3* db, int code) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : nullptr;
    if (message == nullptr || *message == '\0') message = sqlite3_errstr(code);
    return message;
}

// Another connection holds a lock we need: wait and try again, not an error of the file.
bool LockedOut(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The file's content is not a (sound) database.
bool DamageCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Steps a statement that returns no rows to completion and makes it ready for the next use.
// Returns SQLite's result code (SQLITE_DONE on success) and its message in `error`.
int Run(sqlite3* db, sqlite3_stmt* statement, std::string& error) {
    const int code = sqlite3_step(statement);
    if (code != SQLITE_DONE) error = LastError(db, code);
    sqlite3_reset(statement);
    return code;
}

int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_STATIC: the caller's string outlives the step, and the binding is cleared after.
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC);
}

// A column as a string (NULL as empty), whatever its stored type.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// A file: URI for a path, every byte but the unreserved ones and '/' percent-encoded, so a
// path holding '?', '#' or '%' cannot change what the URI says.
std::string FileUri(const std::string& path, const char* query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "?" + query;
}

// A read-only connection for looking at a file, closed with the object.
class Reader {
public:
    // Opens read-only and reads the schema; where that is impossible for want of a writable
    // folder (the WAL's shared memory cannot be made), opens the file as immutable instead:
    // no locks, and what is only in a WAL is not seen, which is the best a read-only folder
    // allows. `code` and `error` tell why when nothing could be opened.
    explicit Reader(const std::string& path) {
        // Without a WAL there is nothing but the file to read, and immutable reads it without
        // leaving a WAL and shared memory file behind; with one, only a normal read-only
        // connection reads through it. (In WAL mode a writer always has its WAL.)
        struct stat status {};
        const bool wal = ::stat((path + "-wal").c_str(), &status) == 0;
        const char* first = wal ? "mode=ro" : "immutable=1";
        const char* second = wal ? "immutable=1" : "mode=ro";
        for (const char* query : {first, second}) {
            Close();
            code = sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (code == SQLITE_OK) {
                code = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                                    nullptr);
            }
            if (code == SQLITE_OK) return;
            error = LastError(db, code);
            if (DamageCode(code)) break;  // immutable would read the same bytes
        }
        Close();
    }
    ~Reader() { Close(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    std::string error;

private:
    void Close() {
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

// Reads the whole file with plain reads; the error's text, or empty when it read cleanly.
std::string ReadAllBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    // pread, as SQLite reads: the same calls fail on a failing disk.
    char buffer[1 << 16];
    std::string error;
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            break;
        }
        offset += got;
    }
    ::close(fd);
    return error;
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefStore::~SqlitePrefStore() {
    if (!deferred_.empty()) {
        // The last chance for what waited: worth a short wait at quit, never during play.
        sqlite3_busy_timeout(db_, kCloseWaitMs);
        const std::size_t waiting = deferred_.size();
        if (Result<void> flushed = Flush(); !flushed) {
            Log::Error("prefs", "preference store '" + path_ + "': " + std::to_string(waiting) +
                                    " deferred write" + (waiting == 1 ? "" : "s") +
                                    " could not be made before closing (" + flushed.error() + ")");
        }
    }
    for (sqlite3_stmt* statement : {get_, keys_, begin_, upsert_, remove_, commit_, rollback_}) {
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
        Error error{"preference store '" + path + "': " + what + ": " + LastError(db, code)};
        // Closing the last connection would fold the WAL into the file: a file that failed to
        // open keeps its WAL as it is, for whatever comes next to read it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return error;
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

    // Every page of a file of this size is read in a millisecond or two (bench_prefs): cheap
    // enough at every start, and the only way to find damage away from the pages the record
    // happens to be on before it costs a session.
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(check);
    if (code != SQLITE_ROW) {
        Error error = failure("cannot check", code);
        sqlite3_finalize(check);
        return error;
    }
    const std::string verdict = ColumnText(check, 0);
    sqlite3_finalize(check);
    if (verdict != "ok") {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        return Error{"preference store '" + path + "': damaged: " + verdict};
    }

    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&store->get_, "SELECT value FROM prefs WHERE key = ?1"},
        {&store->keys_, "SELECT key FROM prefs WHERE key IS NOT NULL ORDER BY key"},
        {&store->begin_, "BEGIN IMMEDIATE"},
        {&store->upsert_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&store->remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&store->commit_, "COMMIT"},
        {&store->rollback_, "ROLLBACK"},
    };
    for (const auto& [slot, sql] : statements) {
        code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
        if (code != SQLITE_OK) return failure("cannot prepare its statements", code);
    }
    return store;
}

Result<std::optional<std::string>> SqlitePrefStore::Read(const std::string& key) const {
    if (const auto it = deferred_.find(key); it != deferred_.end()) return it->second;
    if (key.size() > kMaxTextBytes) return std::optional<std::string>();
    std::optional<std::string> value;
    std::string error;
    int code = BindText(get_, 1, key);
    if (code == SQLITE_OK) code = sqlite3_step(get_);
    if (code == SQLITE_ROW) {
        value = ColumnText(get_, 0);
    } else if (code != SQLITE_DONE) {
        error = LastError(db_, code);
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    if (!error.empty()) {
        return Error{"preference store '" + path_ + "': cannot read '" + key + "': " + error};
    }
    return value;
}

Result<std::vector<std::string>> SqlitePrefStore::Keys(const std::string& prefix) const {
    // The table holds a handful of keys: filtering here keeps any byte of a prefix plain.
    std::vector<std::string> keys;
    int code = SQLITE_OK;
    while ((code = sqlite3_step(keys_)) == SQLITE_ROW) {
        std::string key = ColumnText(keys_, 0);
        if (key.compare(0, prefix.size(), prefix) == 0) keys.push_back(std::move(key));
    }
    std::string error;
    if (code != SQLITE_DONE) error = LastError(db_, code);
    sqlite3_reset(keys_);
    if (!error.empty()) {
        return Error{"preference store '" + path_ + "': cannot list the keys: " + error};
    }
    // Merge in what is deferred: added keys appear, removed ones go.
    for (const auto& [key, value] : deferred_) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        const bool there = at != keys.end() && *at == key;
        if (value && !there) keys.insert(at, key);
        if (!value && there) keys.erase(at);
    }
    return keys;
}

int SqlitePrefStore::Commit(const Writes& more, std::string& error) {
    // Nothing to roll back when BEGIN fails: the transaction never started (and if the
    // connection is inside someone else's transaction, that one is not ours to end).
    int code = Run(db_, begin_, error);
    if (code != SQLITE_DONE) return code;

    const auto write = [&](const std::string& key, const std::optional<std::string>& value) {
        sqlite3_stmt* statement = value ? upsert_ : remove_;
        int c = BindText(statement, 1, key);
        if (c == SQLITE_OK && value) c = BindText(statement, 2, *value);
        if (c == SQLITE_OK) c = sqlite3_step(statement);
        if (c != SQLITE_DONE) error = LastError(db_, c);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return c;  // SQLITE_DONE when written
    };
    code = SQLITE_DONE;
    for (const auto& [key, value] : deferred_) {
        if (more.count(key) != 0) continue;  // the newer write below replaces it
        if ((code = write(key, value)) != SQLITE_DONE) break;
    }
    if (code == SQLITE_DONE) {
        for (const auto& [key, value] : more) {
            if ((code = write(key, value)) != SQLITE_DONE) break;
        }
    }
    if (code == SQLITE_DONE) code = Run(db_, commit_, error);
    if (code == SQLITE_DONE) return SQLITE_OK;

    // A failed statement or COMMIT may leave the transaction open; end it, so the old values
    // stay and the next write can begin. (Some I/O errors already rolled it back.)
    if (sqlite3_get_autocommit(db_) == 0) {
        std::string ignored;
        (void)Run(db_, rollback_, ignored);
    }
    return code;
}

Result<void> SqlitePrefStore::Write(const std::string& key, std::optional<std::string> value) {
    const auto failure = [&](const std::string& why) {
        return Error{"preference store '" + path_ + "': cannot " + (value ? "save" : "remove") +
                     " '" + key + "': " + why};
    };
    if (key.size() > kMaxTextBytes || (value && value->size() > kMaxTextBytes)) {
        return failure("value too large");
    }
    const bool wasWaiting = !deferred_.empty();
    lastTry_ = Clock::now();
    std::string error;
    Writes more;
    more.emplace(key, value);
    const int code = Commit(more, error);
    if (code == SQLITE_OK) {
        deferred_.clear();
        if (wasWaiting) {
            Log::Info("prefs",
                      "preference store '" + path_ +
                          "': the write lock is free again; the writes that waited are made");
        }
        return {};
    }
    if (LockedOut(code)) {
        if (!wasWaiting) {
            Log::Warning("prefs", "preference store '" + path_ +
                                      "': another program holds the write lock (" + error +
                                      "); writes wait in memory until it lets go");
        }
        deferred_.insert_or_assign(key, std::move(value));
        return {};
    }
    return failure(error);
}

Result<void> SqlitePrefStore::Set(const std::string& key, const std::string& value) {
    return Write(key, value);
}

Result<void> SqlitePrefStore::Remove(const std::string& key) {
    return Write(key, std::nullopt);
}

Result<void> SqlitePrefStore::Flush() {
    if (deferred_.empty()) return {};
    lastTry_ = Clock::now();
    std::string error;
    const int code = Commit({}, error);
    if (code != SQLITE_OK) {
        return Error{"preference store '" + path_ + "': the deferred writes wait: " + error};
    }
    deferred_.clear();
    Log::Info("prefs", "preference store '" + path_ +
                           "': the write lock is free again; the writes that waited are made");
    return {};
}

void SqlitePrefStore::Poll(Clock::time_point now) {
    if (deferred_.empty() || now - lastTry_ < kRetryInterval) return;
    (void)Flush();
}

StoreFileCheck CheckStoreFile(const std::string& path) {
    using Verdict = StoreFileCheck::Verdict;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return {Verdict::Sound, "there is no file"};
        return {Verdict::Unknown, std::strerror(errno)};
    }
    if (!S_ISREG(status.st_mode)) {
        return {Verdict::Damaged,
                S_ISDIR(status.st_mode) ? "a folder is in its place" : "it is not a file"};
    }
    for (const std::string& file : {path, path + "-wal"}) {
        if (std::string error = ReadAllBytes(file); !error.empty()) {
            return {Verdict::Unknown, "cannot read " + file + ": " + error};
        }
    }

    Reader reader(path);
    const auto verdict = [](int code, std::string why) {
        return StoreFileCheck{DamageCode(code) ? Verdict::Damaged : Verdict::Unknown,
                              std::move(why)};
    };
    if (!reader.db) return verdict(reader.code, reader.error);

    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(reader.db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(check);
    if (code != SQLITE_ROW) {
        StoreFileCheck found = verdict(code, LastError(reader.db, code));
        sqlite3_finalize(check);
        return found;
    }
    const std::string result = ColumnText(check, 0);
    sqlite3_finalize(check);
    if (result != "ok") return {Verdict::Damaged, result};

    // A prefs table that is not the store's own (no value column, say) is as unusable as a
    // damaged one; a missing one is simply created by the next open.
    sqlite3_stmt* select = nullptr;
    code = sqlite3_prepare_v2(reader.db, "SELECT key, value FROM prefs", -1, &select, nullptr);
    std::string error = code != SQLITE_OK ? LastError(reader.db, code) : std::string();
    sqlite3_finalize(select);
    if (code != SQLITE_OK && error != "no such table: prefs") {
        return {
            (code & 0xff) == SQLITE_ERROR || DamageCode(code) ? Verdict::Damaged : Verdict::Unknown,
            "its prefs table cannot be read: " + error};
    }
    return {Verdict::Sound, "the file is sound"};
}

StoreRows ReadStoreRows(const std::string& path) {
    StoreRows out;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) out.error = std::strerror(errno);
        return out;
    }
    if (!S_ISREG(status.st_mode)) {
        out.error = "it is not a file";
        return out;
    }
    Reader reader(path);
    if (!reader.db) {
        out.error = reader.error;
        return out;
    }
    // Forwards until the first damaged page, then backwards from the far end up to it: a
    // single bad page costs only the rows on it.
    for (const char* sql : {"SELECT key, value FROM prefs ORDER BY rowid",
                            "SELECT key, value FROM prefs ORDER BY rowid DESC"}) {
        sqlite3_stmt* select = nullptr;
        int code = sqlite3_prepare_v2(reader.db, sql, -1, &select, nullptr);
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(select)) == SQLITE_ROW) {
                if (sqlite3_column_type(select, 0) == SQLITE_NULL) continue;
                out.rows.emplace(ColumnText(select, 0), ColumnText(select, 1));
            }
        }
        if (code == SQLITE_DONE) {
            sqlite3_finalize(select);
            break;  // every row read (forwards), or all up to the damage (backwards)
        }
        const std::string error = LastError(reader.db, code);
        sqlite3_finalize(select);
        if (error == "no such table: prefs") break;  // an empty store
        if (out.error.empty()) out.error = error;
    }
    return out;
}

}  // namespace engine

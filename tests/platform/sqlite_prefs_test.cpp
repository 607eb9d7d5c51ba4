// The SQLite preference store, on real files in a temporary folder.

#include "engine/platform/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "engine/core/log.h"
#include "tests/platform/peer_process.h"
#include "tests/platform/store_connection.h"
#include "tests/platform/store_damage.h"
#include "tests/platform/temp_folder.h"

// POSIX leaves it to the program to declare this variable. RunPeer passes it on, so the child gets
// this process's environment.
extern char** environ;

namespace engine {
namespace {

using namespace testing_support;

// A connection of the test's own, beside the store's: what another module or another copy of
// the game would see.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) {
        // Without SQLITE_OPEN_CREATE a missing file is a failure, so a test cannot pass by looking
        // at a new empty database. SQLite normally sets the handle even when opening fails, which
        // is why the message can be read from it.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~RawConnection() { sqlite3_close(db_); }
    // The destructor closes the handle, so a copy would close it a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message != nullptr ? message : "");
    // SQLite allocates the message, so its own free function has to release it; on success the
    // pointer is null and this does nothing.
    sqlite3_free(message);
}

// The rows of a query, every column as text (NULL as "NULL").
std::vector<std::vector<std::string>> Rows(sqlite3* db, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    // A statement that did not prepare stays null, so the loop is skipped and the caller gets no
    // rows beside the recorded failure.
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // SQLite converts numbers to text here, so a count of 7 comes back as "7". The pointer
            // is valid only until the next step, so the text is copied, and a null one must not
            // reach std::string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row.emplace_back(text != nullptr ? text : "NULL");
        }
    }
    sqlite3_finalize(statement);
    return rows;
}

// Gives each test a temporary folder and a path in it, but opens nothing itself, so a test can
// close and reopen the same file as often as it needs.
class SqlitePrefStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<SqlitePrefStore> OpenStore() {
        auto opened = SqlitePrefStore::Open(path);
        EXPECT_TRUE(opened.ok()) << opened.error();
        // A failed open is recorded and gives null, so callers check the pointer before they use
        // it.
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    // Base members are destroyed after those of a derived fixture, so a store held there closes
    // before the folder goes.
    TempFolder folder;
    const std::string path = (folder / kPrefsFileName).string();
};

// Each block closes its store at the end, so the next one can only find what reached the file.
TEST_F(SqlitePrefStoreTest, KeepsValuesAndReplacementsAcrossReopen) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->Has("record"));
        EXPECT_EQ(store->Get("record"), std::nullopt);
        ASSERT_TRUE(store->Set("record", "first").ok());
        ASSERT_TRUE(store->Set("other", "stays").ok());
        ASSERT_TRUE(store->Set("record", "second").ok());
        EXPECT_EQ(store->Get("record"), "second");
    }
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->Get("record"), "second");
        EXPECT_EQ(store->Get("other"), "stays");
        EXPECT_FALSE(store->Has("never written"));
        ASSERT_TRUE(store->Set("record", "third").ok());
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Get("record"), "third");
}

TEST_F(SqlitePrefStoreTest, CreatesThePrefsTableWithExactlyItsSchema) {
    // The returned store is a temporary that closes at the end of this statement, so the raw
    // connection below is the only one.
    ASSERT_NE(OpenStore(), nullptr);
    RawConnection raw(path);
    // cid, name, type, notnull, default, pk
    const std::vector<std::vector<std::string>> expected = {
        {"0", "key", "TEXT", "0", "NULL", "1"},
        {"1", "value", "TEXT", "1", "NULL", "0"},
    };
    EXPECT_EQ(Rows(raw.Handle(), "PRAGMA table_info(prefs)"), expected);
    // Filtering on tables leaves out the index that SQLite makes by itself for a text primary key.
    // The single row shows that opening creates no other table.
    EXPECT_EQ(Rows(raw.Handle(), "SELECT name FROM sqlite_schema WHERE type = 'table'"),
              (std::vector<std::vector<std::string>>{{"prefs"}}));
}

TEST_F(SqlitePrefStoreTest, RunsInWalModeWithFullSync) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(Rows(StoreConnection::Of(*store), "PRAGMA journal_mode"),
                  (std::vector<std::vector<std::string>>{{"wal"}}));
        // synchronous is per connection: only the store's own connection tells.
        EXPECT_EQ(Rows(StoreConnection::Of(*store), "PRAGMA synchronous"),
                  (std::vector<std::vector<std::string>>{{"2"}}))
            << "2 is FULL";
    }
    // The store is closed by now, so this connection learns the mode from the file and not from
    // the store's settings.
    RawConnection raw(path);
    EXPECT_EQ(Rows(raw.Handle(), "PRAGMA journal_mode"),
              (std::vector<std::vector<std::string>>{{"wal"}}))
        << "WAL is recorded in the file itself";
}

TEST_F(SqlitePrefStoreTest, LeavesOtherTablesInTheFileAlone) {
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // The foreign table is made through the store's own connection, so the file holds both
        // tables while the store saves, closes and reopens.
        Exec(StoreConnection::Of(*store),
             "CREATE TABLE analytics_queue(id INTEGER PRIMARY KEY, event TEXT)");
        Exec(StoreConnection::Of(*store),
             "INSERT INTO analytics_queue(event) VALUES('level_start')");
        ASSERT_TRUE(store->Set("record", "saved").ok());
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Rows(StoreConnection::Of(*store), "SELECT event FROM analytics_queue"),
              (std::vector<std::vector<std::string>>{{"level_start"}}));
    EXPECT_EQ(store->Get("record"), "saved");
}

TEST_F(SqlitePrefStoreTest, RoundTripsAwkwardKeysAndValues) {
    // Each case has to come back byte for byte, first from the open store and then after a reopen.
    struct Case {
        const char* why;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"quotes of both kinds", "it's \"quoted\"", R"({"name":"O'Hara","say":"\"hi\""})"},
        {"text that reads as SQL", "k'); DROP TABLE prefs; --", "'); DELETE FROM prefs; --"},
        {"unicode in several scripts", "ключ", "Пёс 🐕 犬 — naïve café"},
        {"control characters and backslashes", "tab\tkey",
         std::string("line\nbreak\r\x01\x02\x1f\x7f back\\slash")},
        {"bytes that are not UTF-8", "bytes", "\xff\xfe\xc3\x28 \x80"},
        {"empty key and empty value", "", ""},
        {"a long value", "long", std::string(200'000, 'x') + "end"},
    };
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        for (const Case& c : cases) {
            // Names the case in any failure below, since the loop's lines are the same for all of
            // them.
            SCOPED_TRACE(c.why);
            const Result<void> saved = store->Set(c.key, c.value);
            ASSERT_TRUE(saved.ok()) << saved.error();
            EXPECT_EQ(store->Get(c.key), c.value);
        }
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(store->Has(c.key));
        EXPECT_EQ(store->Get(c.key), c.value);
    }
    // Seven cases must leave seven rows. The count also shows that the texts which read as SQL
    // were stored and not run.
    EXPECT_EQ(Rows(StoreConnection::Of(*store), "SELECT count(*) FROM prefs"),
              (std::vector<std::vector<std::string>>{{std::to_string(std::size(cases))}}))
        << "no case may have overwritten another";
}

TEST(SqlitePrefStoreOpen, ReportsUnusablePathsAsErrors) {
    TempFolder folder;
    const std::string garbage = "this is a note, not a database; it must survive the attempt\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store tries the file.
    std::ofstream(folder / "notes.txt") << garbage;
    std::filesystem::create_directory(folder / "a folder");

    struct Case {
        const char* why;
        std::filesystem::path path;
    };
    const Case cases[] = {
        {"the folder does not exist", folder / "missing" / kPrefsFileName},
        {"the path is a folder", folder / "a folder"},
        {"the file is not a database", folder / "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto opened = SqlitePrefStore::Open(c.path.string());
        ASSERT_FALSE(opened.ok());
        // The message has to name the path, or a user could not tell which file is meant.
        EXPECT_NE(opened.error().find(c.path.string()), std::string::npos) << opened.error();
    }
    // A file that is not a database must not be overwritten with a new one.
    EXPECT_EQ(ReadFile(folder / "notes.txt"), garbage);
    // Opening must not create the missing parent folder either.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// A read that fails is an error, never an absent value: the save manager must not take it for
// a first run. Get, for settings, logs it once and reads absent.
TEST_F(SqlitePrefStoreTest, AFailedReadIsAnErrorNotAnAbsentValue) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Set("record", "saved").ok());
    // Renaming the table makes the store's queries fail while its connection stays open, which
    // imitates a read error without damaging the file.
    Exec(StoreConnection::Of(*store), "ALTER TABLE prefs RENAME TO moved_away");

    const Result<std::optional<std::string>> read = store->Read("record");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find("record"), std::string::npos) << read.error();
    // The error names both the key and the file.
    EXPECT_NE(read.error().find(path), std::string::npos) << read.error();
    EXPECT_FALSE(store->Keys("").ok());

    std::vector<std::string> errors;
    Log::SetConsoleEnabled(false);
    // The sink is added after the failed Read and Keys calls, so the count below covers Get alone.
    const int sink = Log::AddSink([&](const LogRecord& record) {
        if (record.level == LogLevel::Error) errors.emplace_back(record.text);
    });
    const std::optional<std::string> value = store->Get("record");
    // Removed before the assertions: a failing ASSERT returns at once and would leave a sink that
    // refers to a dead local.
    Log::RemoveSink(sink);
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(value, std::nullopt);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("record"), std::string::npos) << errors[0];
}

TEST_F(SqlitePrefStoreTest, RemovesAndListsKeysByPrefixAcrossReopen) {
    // The explicit length of 7 keeps the zero byte after the six characters of "Save.c"; a plain
    // literal would stop before it.
    const std::vector<std::string> keys = {"Save.corrupt-1", "Save.corrupt-2",
                                           "Save.corrupt%",  "Save",
                                           "Save.corrupt_x", std::string("Save.c\0", 7)};
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        for (const std::string& key : keys) ASSERT_TRUE(store->Set(key, "x").ok());
        ASSERT_TRUE(store->Remove("Save.corrupt-1").ok());
        ASSERT_TRUE(store->Remove("never stored").ok());
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->Has("Save.corrupt-1"));
    // LIKE-style characters in keys and prefixes are plain bytes here.
    EXPECT_EQ(store->Keys("Save.corrupt").value(),
              (std::vector<std::string>{"Save.corrupt%", "Save.corrupt-2", "Save.corrupt_x"}));
    // As a LIKE wildcard the underscore would match any character and bring in "Save.corrupt%" and
    // "Save.corrupt-2" as well.
    EXPECT_EQ(store->Keys("Save.corrupt_").value(), (std::vector<std::string>{"Save.corrupt_x"}));
    // Six keys were stored and one removed, so five remain, among them the one that ends in a zero
    // byte.
    EXPECT_EQ(store->Keys("").value().size(), keys.size() - 1);
}

// Makes every write to the prefs table fail inside the transaction, after BEGIN succeeded,
// the way a full disk or an I/O error would.
class FailingWrites : public SqlitePrefStoreTest {
protected:
    void SetUp() override {
        store = OpenStore();
        ASSERT_NE(store, nullptr);
        // The old value has to be saved before the triggers exist, because they refuse this write
        // too.
        ASSERT_TRUE(store->Set("record", "old").ok());
        // Replacing a value may run as an insert or as an update, so both are refused.
        for (const char* event : {"INSERT", "UPDATE"}) {
            // A temporary trigger belongs to the connection that made it, so it has to be created
            // on the store's own. RAISE(ABORT) undoes the statement but leaves the transaction
            // open, so the store has to roll back itself.
            Exec(StoreConnection::Of(*store),
                 std::string("CREATE TEMP TRIGGER refuse_") + event + " BEFORE " + event +
                     " ON prefs BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
        }
    }
    void AllowWrites() {
        Exec(StoreConnection::Of(*store), "DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE");
    }

    std::unique_ptr<SqlitePrefStore> store;
};

TEST_F(FailingWrites, FailedSaveKeepsTheOldValueAndTheNextSaveWorks) {
    const Result<void> replaced = store->Set("record", "new");
    ASSERT_FALSE(replaced.ok());
    EXPECT_NE(replaced.error().find("disk says no"), std::string::npos) << replaced.error();
    EXPECT_NE(replaced.error().find("record"), std::string::npos) << replaced.error();

    // The first case replaced an existing key; this one adds a new key, which must not appear
    // after the failure.
    EXPECT_FALSE(store->Set("fresh", "value").ok());

    // SQLite returns zero here while a transaction is open, so a non-zero value shows that the
    // failed save ended its own.
    EXPECT_NE(sqlite3_get_autocommit(StoreConnection::Of(*store)), 0)
        << "the transaction was left open";
    EXPECT_EQ(store->Get("record"), "old");
    EXPECT_FALSE(store->Has("fresh"));

    AllowWrites();
    ASSERT_TRUE(store->Set("record", "new").ok());
    ASSERT_TRUE(store->Set("fresh", "value").ok());
    // The second connection shows that both later saves were committed and are not just visible to
    // the store.
    RawConnection raw(path);
    EXPECT_EQ(Rows(raw.Handle(), "SELECT key, value FROM prefs ORDER BY key"),
              (std::vector<std::vector<std::string>>{{"fresh", "value"}, {"record", "new"}}));
}

// Another program holding the file's write lock (a tool's BEGIN EXCLUSIVE) must not stall the
// game: the write waits in memory (the game reads it back at once), with one warning however
// many writes wait, and goes to the file at the next write or poll once the lock is free.
class LockedOut : public SqlitePrefStoreTest {
protected:
    // The order matters: the values are saved while the file is free, then the sink is added, then
    // the peer takes the lock. The log therefore starts with the outage.
    void SetUp() override {
        store = OpenStore();
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->Set("record", "old").ok());
        ASSERT_TRUE(store->Set("gone", "soon").ok());
        Log::SetConsoleEnabled(false);
        sink = Log::AddSink([this](const LogRecord& r) {
            // The level goes in front of the text, as in "warning: ...", which is the form Count
            // looks for.
            log.push_back(std::string(LogLevelName(r.level)) + ": " + std::string(r.text));
        });
        holder = std::make_unique<PeerProcess>(DOGRUN_PREFS_PEER,
                                               std::vector<std::string>{"hold", path});
        // Without this wait a test could write before the peer has the lock, and nothing would be
        // deferred.
        ASSERT_EQ(holder->ReadLine(), "held");
    }
    void TearDown() override {
        // Ending the peer first frees the lock, so the store can write what still waits and close
        // without a delay.
        holder.reset();
        store.reset();
        Log::RemoveSink(sink);
        Log::SetConsoleEnabled(true);
    }
    // What another connection finds in the file.
    std::vector<std::vector<std::string>> InTheFile() {
        // In WAL mode readers are not blocked by a writer, so this works while the peer holds the
        // lock. A new connection each time sees the latest commit.
        RawConnection raw(path);
        return Rows(raw.Handle(), "SELECT key, value FROM prefs ORDER BY key");
    }
    int Count(const std::string& level) const {
        int n = 0;
        // A match counts only at position 0, so a warning that mentions "error: " in its text is
        // not counted as an error. Each comparison adds 0 or 1.
        for (const std::string& line : log) n += line.rfind(level + ": ", 0) == 0;
        return n;
    }

    std::unique_ptr<SqlitePrefStore> store;
    std::unique_ptr<PeerProcess> holder;
    std::vector<std::string> log;
    int sink = 0;
};

TEST_F(LockedOut, WritesWaitInMemoryAndGoInOneTransactionOnceTheLockIsFree) {
    using Table = std::vector<std::vector<std::string>>;
    // These calls report success although nothing reaches the file: success here means accepted,
    // not yet on disk.
    ASSERT_TRUE(store->Set("record", "new").ok());
    ASSERT_TRUE(store->Set("record", "newer").ok());
    ASSERT_TRUE(store->Set("added", "value").ok());
    ASSERT_TRUE(store->Remove("gone").ok());
    EXPECT_TRUE(store->HasDeferredWrites());

    EXPECT_EQ(store->Get("record"), "newer") << "the game reads what it wrote";
    EXPECT_FALSE(store->Has("gone"));
    // The listing lays the waiting writes over the file: it holds "gone" and "record", "added"
    // waits to be added and "gone" to be removed, which leaves "added" and "record".
    EXPECT_EQ(store->Keys("").value(), (std::vector<std::string>{"added", "record"}));
    EXPECT_EQ(InTheFile(), (Table{{"gone", "soon"}, {"record", "old"}}));
    EXPECT_EQ(Count("warning"), 1) << ::testing::PrintToString(log);
    EXPECT_EQ(Count("error"), 0) << ::testing::PrintToString(log);

    // The poll retries once a second, not every frame: still held, still waiting.
    const auto now = SqlitePrefStore::Clock::now();
    // Passing a time one interval ahead makes the retry due at once, without sleeping. It fails
    // because the peer still holds the lock.
    store->Poll(now + kRetryInterval);
    EXPECT_TRUE(store->HasDeferredWrites());

    ASSERT_EQ(holder->Finish(), 0);
    // now was taken before the last try, so the lock is free but the retry is not yet due.
    store->Poll(now);  // within the second of the last try: nothing yet
    EXPECT_TRUE(store->HasDeferredWrites());
    EXPECT_EQ(InTheFile(), (Table{{"gone", "soon"}, {"record", "old"}}));
    store->Poll(SqlitePrefStore::Clock::now() + kRetryInterval);
    EXPECT_FALSE(store->HasDeferredWrites());
    // The earlier value "new" never shows up, since the later Set replaced it while both waited.
    EXPECT_EQ(InTheFile(), (Table{{"added", "value"}, {"record", "newer"}}));
    EXPECT_EQ(Count("warning"), 1) << "one warning for the whole outage";
}

TEST_F(LockedOut, TheNextWriteAfterTheOutageTakesTheWaitingOnesWithIt) {
    using Table = std::vector<std::vector<std::string>>;
    ASSERT_TRUE(store->Set("record", "new").ok());
    ASSERT_EQ(holder->Finish(), 0);
    // No poll is needed: a write that finds the lock free carries the waiting ones with it.
    ASSERT_TRUE(store->Set("other", "value").ok());
    EXPECT_FALSE(store->HasDeferredWrites());
    EXPECT_EQ(InTheFile(), (Table{{"gone", "soon"}, {"other", "value"}, {"record", "new"}}));

    // A second outage is a new one, worth saying again.
    PeerProcess again(DOGRUN_PREFS_PEER, {"hold", path});
    ASSERT_EQ(again.ReadLine(), "held");
    ASSERT_TRUE(store->Set("record", "newest").ok());
    // The successful write ended the first outage, so this deferral warns again and the count goes
    // from 1 to 2.
    EXPECT_EQ(Count("warning"), 2);
    // "newest" still waits at this point; with the lock free, TearDown can close the store without
    // running into it.
    ASSERT_EQ(again.Finish(), 0);
}

TEST_F(LockedOut, ClosingWritesWhatWaitsOnceTheLockIsFreeAndSaysWhatItCouldNot) {
    using Table = std::vector<std::vector<std::string>>;
    ASSERT_TRUE(store->Set("record", "new").ok());
    store.reset();  // still held: closing waits for the lock, then gives up
    // A value that was accepted earlier is lost here, so closing has to report it as an error and
    // not just as the outage's warning.
    EXPECT_EQ(Count("error"), 1) << ::testing::PrintToString(log);
    EXPECT_EQ(InTheFile(), (Table{{"gone", "soon"}, {"record", "old"}}))
        << "what could not be written is lost, and nothing else";
    ASSERT_EQ(holder->Finish(), 0);

    store = OpenStore();
    ASSERT_NE(store, nullptr);
    PeerProcess again(DOGRUN_PREFS_PEER, {"hold", path});
    ASSERT_EQ(again.ReadLine(), "held");
    ASSERT_TRUE(store->Set("record", "new").ok());
    // The lock is released with the value still waiting and no poll in between, so only closing
    // the store can write it.
    ASSERT_EQ(again.Finish(), 0);  // free before the store closes
    store.reset();
    EXPECT_EQ(InTheFile(), (Table{{"gone", "soon"}, {"record", "new"}}));
    // The count stays at 1, so the second close, which could write, reported nothing.
    EXPECT_EQ(Count("error"), 1);
}

// A file that is damaged anywhere does not open: the damage is found at the start, before a
// session is spent on a record that cannot be read, and the file is left as it was.
TEST(SqlitePrefStoreOpen, RefusesADamagedFileAndLeavesItAlone) {
    // Each kind of damage gets its own folder and a newly made store, so one case cannot affect
    // the next.
    for (const StoreDamage& damage : StoreDamages()) {
        SCOPED_TRACE(damage.why);
        TempFolder folder;
        const auto file = folder / kPrefsFileName;
        MakeSoundStore(file);
        damage.apply(file);
        // The copy is taken after the damage, so the comparison below shows that the refused open
        // changed nothing.
        const std::string before = ReadFile(file);

        const auto opened = SqlitePrefStore::Open(file.string());
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(file.string()), std::string::npos) << opened.error();
        EXPECT_EQ(ReadFile(file), before);
        // The separate file check has to agree with Open on the same file.
        EXPECT_EQ(CheckStoreFile(file.string()).verdict, StoreFileCheck::Verdict::Damaged);
    }
}

TEST(SqlitePrefStoreCheck, CallsOnlyConfirmedDamageDamage) {
    using Verdict = StoreFileCheck::Verdict;
    TempFolder folder;
    const auto sound = folder / "sound.sqlite3";
    MakeSoundStore(sound);
    const auto empty = folder / "empty.sqlite3";
    // Opening the stream creates a file of zero bytes, which SQLite accepts as an empty database.
    std::ofstream(empty).flush();
    const auto foreign = folder / "foreign.sqlite3";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        // The table has the right name but lacks the key and value columns, so the name alone must
        // not pass as sound.
        Exec(db, "CREATE TABLE prefs(name TEXT)");
        sqlite3_close(db);
    }
    struct Case {
        const char* why;
        std::filesystem::path path;
        Verdict verdict;
    };
    const Case cases[] = {
        {"a sound store", sound, Verdict::Sound},
        {"no file at all", folder / "missing.sqlite3", Verdict::Sound},
        {"an empty file (SQLite's empty database)", empty, Verdict::Sound},
        {"a prefs table that is not the store's", foreign, Verdict::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const StoreFileCheck check = CheckStoreFile(c.path.string());
        EXPECT_EQ(check.verdict, c.verdict) << check.why;
    }
    // The sound store takes four pages, and its size is the same after the check.
    EXPECT_EQ(ReadFile(sound).size(), 4u * kPageSize) << "looking changes nothing";
}

TEST(SqlitePrefStoreRows, ReadsThroughTheWalOfAStoreAnotherConnectionHasOpen) {
    TempFolder folder;
    const auto file = folder / kPrefsFileName;
    auto opened = SqlitePrefStore::Open(file.string());
    ASSERT_TRUE(opened.ok());
    // The result still owns the store, so this reference is good, and the connection open, until
    // the test ends.
    SqlitePrefStore& store = *opened.value();
    Exec(StoreConnection::Of(store), "PRAGMA wal_autocheckpoint=0");  // the values stay in the WAL
    ASSERT_TRUE(store.Set(kRecordKey, kLevel5).ok());
    ASSERT_TRUE(store.Set("Muted", "1").ok());
    // Makes sure that there is something in the WAL; otherwise the read below would prove nothing
    // about it.
    ASSERT_GT(std::filesystem::file_size(folder / "prefs.sqlite3-wal"), 0u);

    // The rows are read while the store is open, so a reader that looked at the main file alone
    // would miss both values.
    const StoreRows read = ReadStoreRows(file.string());
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.rows,
              (std::map<std::string, std::string>{{kRecordKey, kLevel5}, {"Muted", "1"}}));
}

TEST(SqlitePrefStoreRows, ReadsADamagedTableFromBothEndsUpToTheDamage) {
    TempFolder folder;
    const auto file = folder / kPrefsFileName;
    // Numbering from 100 gives every key three digits, key100 to key159, so byte order and number
    // order agree.
    constexpr int kRows = 60;
    {
        auto opened = SqlitePrefStore::Open(file.string());
        ASSERT_TRUE(opened.ok());
        // Rows of 600 bytes: six to a page, ten pages of them.
        for (int i = 0; i < kRows; ++i) {
            ASSERT_TRUE(opened.value()
                            ->Set("key" + std::to_string(100 + i),
                                  "row" + std::to_string(100 + i) + std::string(600, '.'))
                            .ok());
        }
    }
    // The page holding row 130, in the middle of the table.
    const std::string bytes = ReadFile(file);
    // The store is closed by now, and SQLite moves the WAL into the main file when the last
    // connection closes, so the row's text can be found there.
    const std::size_t at = bytes.find("row130");
    ASSERT_NE(at, std::string::npos);
    // SQLite numbers its pages from 1 while the division counts from 0, hence the added one: an
    // offset inside the first kPageSize bytes is page 1.
    ScribblePage(file, static_cast<int>(at / kPageSize) + 1);

    const StoreRows read = ReadStoreRows(file.string());
    EXPECT_NE(read.error, "");
    EXPECT_EQ(read.rows.count("key100"), 1u) << "the rows before the damage";
    EXPECT_EQ(read.rows.count("key159"), 1u) << "the rows after it";
    EXPECT_EQ(read.rows.count("key130"), 0u);
    // Losing one page of six rows leaves 54 of the 60, above the limit of 50. A reader that
    // stopped at the damage would return only about half.
    EXPECT_GT(read.rows.size(), static_cast<std::size_t>(kRows) - 10) << "only that page is lost";
    EXPECT_EQ(read.rows.at("key159"), "row159" + std::string(600, '.'));
}

// Runs prefs_peer with the arguments and returns its exit status (-1 if it did not exit).
int RunPeer(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {DOGRUN_PREFS_PEER};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers refer to the strings in words, so words must not change or go away before the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    // The argument list has to end in a null pointer, which is the extra place reserved above.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes a path without searching PATH, and returns an error number instead of
    // setting errno.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit status, so it gives -1, which no normal exit can
    // return.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(SqlitePrefStoreTest, AnotherProcessSeesCommittedSavesAndItsSavesSurviveItsCrash) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Set("record", "from the game").ok());

    // The peer reads our save while we keep the store open, saves its own value and dies
    // without closing its connection.
    ASSERT_EQ(RunPeer({path, "record", "from the game", "from the peer"}), 0);

    EXPECT_EQ(store->Get("record"), "from the peer")
        << "the open store reads the file, not a cache";
    // Closed before the reopen on purpose: assigning directly would open the second store while
    // the first was still open, and the value would not have to survive a close.
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Get("record"), "from the peer");
}

}  // namespace
}  // namespace engine

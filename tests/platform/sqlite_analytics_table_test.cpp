// The analytics table in the store's file: the table's cap, and events that wait in
// memory while another process holds the file's write lock.

#include "engine/platform/sqlite_analytics_table.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/sqlite_prefs.h"
#include "tests/platform/peer_process.h"
#include "tests/platform/temp_folder.h"

namespace engine {
namespace {

using engine::testing_support::PeerProcess;
using engine::testing_support::TempFolder;

// Opens a store on a fresh file and then the analytics table on top of that store. A sink collects
// what is logged above info level, so the tests can count warnings.
class AnalyticsQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = engine::SqlitePrefStore::Open(path);
        ASSERT_TRUE(opened.ok()) << opened.error();
        store = std::move(opened).value();
        auto queue = SqliteAnalyticsTable::Open(*store, "sdk");
        ASSERT_TRUE(queue.ok()) << queue.error();
        analytics = std::move(queue).value();
        // Logging is redirected only after both opens, so the tests start with an empty list.
        engine::Log::SetConsoleEnabled(false);
        sink = engine::Log::AddSink([this](const engine::LogRecord& r) {
            if (r.level != engine::LogLevel::Info) said.emplace_back(r.text);
        });
    }
    void TearDown() override {
        // The table was opened on the store, so it closes first. The sink goes last because it
        // writes into this fixture.
        analytics.reset();
        store.reset();
        engine::Log::RemoveSink(sink);
        engine::Log::SetConsoleEnabled(true);
    }
    // Every row's id and name, in order, through a connection of its own.
    std::vector<std::pair<int, std::string>> Rows() {
        sqlite3* db = nullptr;
        std::vector<std::pair<int, std::string>> rows;
        // A separate read-only connection sees only committed rows, so events still waiting in
        // memory do not show up here.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM analytics ORDER BY id", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            rows.emplace_back(sqlite3_column_int(s, 0),
                              reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return rows;
    }
    static AnalyticsRow Event(int n) { return {"level_start", n, 1}; }

    TempFolder folder;
    // Built from folder, so it has to stay declared after it.
    const std::string path = (folder / engine::kPrefsFileName).string();
    std::unique_ptr<engine::SqlitePrefStore> store;
    std::unique_ptr<SqliteAnalyticsTable> analytics;
    std::vector<std::string> said;  // warnings and errors
    int sink = 0;
};

TEST_F(AnalyticsQueueTest, KeepsTheNewestRowsUpToTheCap) {
    // Five more than the cap are appended: ids 1 to 5 are dropped, and 6 to kMaxAnalyticsRows + 5
    // remain.
    for (int n = 1; n <= kMaxAnalyticsRows + 5; ++n) {
        analytics->Append({n % 2 ? "level_start" : "level_complete", n, 1});
    }
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMaxAnalyticsRows));
    EXPECT_EQ(rows.front().first, 6) << "the five oldest went";
    EXPECT_EQ(rows.back().first, kMaxAnalyticsRows + 5);
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
}

TEST_F(AnalyticsQueueTest, EventsWaitInMemoryWhileTheFileIsLockedAndAreWrittenInOrderAfter) {
    // Written before the lock is taken, so this is the one row in the file during the outage.
    analytics->Append({"game_start", std::nullopt, std::nullopt});
    auto holder =
        std::make_unique<PeerProcess>(DOGRUN_PREFS_PEER, std::vector<std::string>{"hold", path});
    // Waiting for the peer's "held" makes sure that the lock is taken before the next event is
    // appended.
    ASSERT_EQ(holder->ReadLine(), "held");
    for (int n = 1; n <= 4; ++n) analytics->Append(Event(n));
    EXPECT_EQ(analytics->waiting(), 4u);
    EXPECT_EQ(Rows().size(), 1u);
    ASSERT_EQ(said.size(), 1u) << "one warning for the outage, not one per event";

    const auto now = SqliteAnalyticsTable::Clock::now();
    // Poll is handed the time, so the test can jump ahead by a retry interval instead of sleeping.
    analytics->Poll(now + engine::kRetryInterval);  // still held
    EXPECT_EQ(analytics->waiting(), 4u);
    ASSERT_EQ(holder->Finish(), 0);
    // The peer has ended and the lock is free, so one due poll writes all four waiting events.
    analytics->Poll(SqliteAnalyticsTable::Clock::now() + engine::kRetryInterval);
    EXPECT_EQ(analytics->waiting(), 0u);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // One row from before the outage and four from during it make five, with the oldest still
    // first.
    EXPECT_EQ(rows[0].second, "game_start");
    EXPECT_EQ(said.size(), 1u);

    // Events that still wait when the game closes are written then, if the lock is free.
    holder =
        std::make_unique<PeerProcess>(DOGRUN_PREFS_PEER, std::vector<std::string>{"hold", path});
    ASSERT_EQ(holder->ReadLine(), "held");
    analytics->Append(Event(5));
    // The successful poll ended the first outage, so this refusal starts another and brings the
    // count to two.
    EXPECT_EQ(said.size(), 2u) << "a new outage is said again";
    ASSERT_EQ(holder->Finish(), 0);
    // Closing the table, with the store still open, writes the last waiting event: five rows
    // become six.
    analytics.reset();
    EXPECT_EQ(Rows().size(), 6u);
}

}  // namespace
}  // namespace engine

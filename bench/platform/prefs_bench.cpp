// The cost of one durable save of the stored record to the SQLite preference store.
//
// The store's file goes in $DOGRUN_BENCH_DIR if set, else in the current folder (the build
// folder under `make bench`), so the figure is that of a real disk: a RAM-backed /tmp would
// make every sync free. The time is wall-clock: a save is mostly waiting for the disk.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/sqlite_prefs.h"
#include "tests/platform/store_connection.h"

namespace {

using engine::testing_support::StoreConnection;

// A stored record of the size the game writes: about 200 bytes of compact JSON.
std::string Record(int level) {
    return R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":)" +
           std::to_string(level) +
           R"(,"string":""},{"name":"Sound","type":0,"bool":true,"float":0.0,"int":0,)"
           R"("string":""},{"name":"Bones","type":2,"bool":false,"float":0.0,"int":42,)"
           R"("string":""}]})";
}

class BenchFolder {
public:
    BenchFolder() {
        const char* where = std::getenv("DOGRUN_BENCH_DIR");
        path_ = std::filesystem::path(where != nullptr ? where : ".") /
                ("bench-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string File() const { return (path_ / engine::kPrefsFileName).string(); }

private:
    std::filesystem::path path_;
};

// synchronous is the only difference between the two runs: FULL is what the game uses.
void SaveRecord(benchmark::State& state, const char* synchronous) {
    BenchFolder folder;
    auto opened = engine::SqlitePrefStore::Open(folder.File());
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    engine::SqlitePrefStore& store = *opened.value();
    const std::string pragma = std::string("PRAGMA synchronous=") + synchronous;
    sqlite3_exec(StoreConnection::Of(store), pragma.c_str(), nullptr, nullptr, nullptr);

    // Two records, saved in turn, so every save really replaces the value.
    const std::string records[2] = {Record(7), Record(8)};
    state.counters["record_bytes"] = static_cast<double>(records[0].size());
    int turn = 0;
    for (auto _ : state) {
        const engine::Result<void> saved = store.Set("GameData", records[turn]);
        if (!saved) {
            state.SkipWithError(saved.error().c_str());
            break;
        }
        turn ^= 1;
    }
}

void BM_DurableSave(benchmark::State& state) {
    SaveRecord(state, "FULL");
}
void BM_SaveSyncNormal(benchmark::State& state) {
    SaveRecord(state, "NORMAL");
}

// What a save costs the game thread while another program holds the file's write lock (a
// tool's BEGIN EXCLUSIVE): the wait for the lock, at most kBusyTimeoutMs, then the write is
// deferred. Before the deferral this was the whole busy timeout of half a second.
void BM_SaveWhileLocked(benchmark::State& state) {
    BenchFolder folder;
    auto opened = engine::SqlitePrefStore::Open(folder.File());
    sqlite3* other = nullptr;
    if (!opened || sqlite3_open(folder.File().c_str(), &other) != SQLITE_OK ||
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot set up the lock");
        sqlite3_close(other);
        return;
    }
    engine::Log::SetConsoleEnabled(false);  // the outage's one warning
    engine::SqlitePrefStore& store = *opened.value();
    int turn = 0;
    for (auto _ : state) {
        (void)store.Set("GameData", Record(turn ^= 1));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    opened.value().reset();  // writes what waited, quietly
    engine::Log::SetConsoleEnabled(true);
}

// Opening the store at start-up, with the whole-file check, on a file of the size the game
// keeps: the record and a full analytics table (1,000 rows).
void BM_OpenAndCheck(benchmark::State& state) {
    BenchFolder folder;
    {
        auto opened = engine::SqlitePrefStore::Open(folder.File());
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            return;
        }
        (void)opened.value()->Set("GameData", Record(7));
        sqlite3_exec(
            StoreConnection::Of(*opened.value()),
            "CREATE TABLE analytics(id INTEGER PRIMARY KEY, time TEXT NOT NULL, name TEXT "
            "NOT NULL, level INTEGER, attempt INTEGER);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO analytics(time, name, level, attempt) "
            "SELECT '2025-03-14T10:15:02.123Z', 'level_complete', i, 1 FROM n",
            nullptr, nullptr, nullptr);
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.File()));
    for (auto _ : state) {
        auto opened = engine::SqlitePrefStore::Open(folder.File());
        if (!opened) {
            state.SkipWithError(opened.error().c_str());
            break;
        }
    }
}

BENCHMARK(BM_DurableSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveWhileLocked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndCheck)->Unit(benchmark::kMicrosecond)->UseRealTime();
// For information only: not durable across a power cut, and not what the game uses.
BENCHMARK(BM_SaveSyncNormal)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

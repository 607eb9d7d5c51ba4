#pragma once
// Sound store files and the ways a player's file gets damaged, for the store tests: a store
// file with a record and a second table, closed cleanly (its WAL folded in), and the damages
// done to it on disk.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/sqlite_prefs.h"
#include "tests/platform/store_connection.h"

namespace engine::testing_support {

inline constexpr char kRecordKey[] = "DogRunSave";
inline constexpr char kLevel5[] =
    R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":5,"string":""}]})";
inline constexpr int kPageSize = 4096;  // SQLite's default, which the store keeps

/// A sound store at `path`: the record (Level 5), a mute setting and a table of the game's
/// own beside prefs (a page of its own), closed so that everything is in the main file.
inline void MakeSoundStore(const std::filesystem::path& path) {
    auto opened = SqlitePrefStore::Open(path.string());
    ASSERT_TRUE(opened.ok()) << opened.error();
    SqlitePrefStore& store = *opened.value();
    ASSERT_TRUE(store.Set(kRecordKey, kLevel5).ok());
    ASSERT_TRUE(store.Set("Muted", "1").ok());
    ASSERT_EQ(sqlite3_exec(StoreConnection::Of(store),
                           "CREATE TABLE events(id INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO events(name) VALUES('level_start'),('level_complete')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

/// The number of the first page of a table (its root page), read with a connection of its own.
inline int RootPage(const std::filesystem::path& path, const std::string& table) {
    sqlite3* db = nullptr;
    int page = 0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "SELECT rootpage FROM sqlite_schema WHERE name = '" + table + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            page = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    EXPECT_GT(page, 0) << "no table " << table << " in " << path;
    return page;
}

/// Writes `count` random bytes (always the same ones) over the file from `offset`.
inline void Scribble(const std::filesystem::path& path, std::uint64_t offset, std::size_t count) {
    std::mt19937 random(1234);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

/// Writes random bytes over the whole of page `page` (numbered from 1).
inline void ScribblePage(const std::filesystem::path& path, int page) {
    Scribble(path, static_cast<std::uint64_t>(page - 1) * kPageSize, kPageSize);
}

struct StoreDamage {
    const char* why;
    std::function<void(const std::filesystem::path&)> apply;
};

/// What happens to players' files: each leaves a file no clean open can use.
inline std::vector<StoreDamage> StoreDamages() {
    namespace fs = std::filesystem;
    return {
        {"truncated", [](const fs::path& p) { fs::resize_file(p, kPageSize + 1000); }},
        {"its header overwritten", [](const fs::path& p) { Scribble(p, 0, 16); }},
        {"its schema overwritten", [](const fs::path& p) { Scribble(p, 100, kPageSize - 100); }},
        {"random bytes over the prefs page",
         [](const fs::path& p) { ScribblePage(p, RootPage(p, "prefs")); }},
        {"a text file in its place",
         [](const fs::path& p) {
             fs::remove(p);
             std::ofstream(p) << "my shopping list\n";
         }},
        {"a folder in its place",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         }},
    };
}

}  // namespace engine::testing_support

// The desktop game's store for its data folder, on real files: a sound file, damaged files
// moved aside and salvaged, and a folder another copy of the game owns.

#include "engine/platform/prefs_folder.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/platform/peer_process.h"
#include "tests/platform/store_damage.h"
#include "tests/platform/temp_folder.h"

namespace engine {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Gives each test a temporary folder of its own and records what the game logs while a store is
// opened in it. A test first puts the store file into some state, sound, damaged or owned by a
// second process, and then opens the folder. It judges the result by three things together:
// whether file() is null, which means play from memory, what the store reads back, and how many
// messages were logged.
class PrefsFolderTest : public ::testing::Test {
protected:
    PrefsFolderTest() {
        Log::SetConsoleEnabled(false);
        // Each entry is the level name, a colon and the text, which is what lets a test check for
        // a "warning: " prefix. Info lines are dropped, so an empty list means a quiet start.
        sink_ = Log::AddSink([this](const LogRecord& r) {
            if (r.level != LogLevel::Info)
                said.push_back(std::string(LogLevelName(r.level)) + ": " + std::string(r.text));
        });
    }
    ~PrefsFolderTest() override {
        // The sink captures this and writes to said, so it has to go before the members do.
        Log::RemoveSink(sink_);
        Log::SetConsoleEnabled(true);
    }
    std::unique_ptr<PrefsFolder> OpenFolder() { return PrefsFolder::Open(folder.Path().string()); }

    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in order of
    // declaration.
    const fs::path file = folder / kPrefsFileName;
    std::vector<std::string> said;  // warnings and errors

private:
    int sink_ = 0;
};

TEST_F(PrefsFolderTest, ASoundFileOpensQuietly) {
    MakeSoundStore(file);
    auto prefs = OpenFolder();
    ASSERT_NE(prefs->file(), nullptr);
    EXPECT_EQ(&prefs->store(), prefs->file());
    EXPECT_EQ(prefs->store().Get(kRecordKey), kLevel5);
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    EXPECT_EQ(prefs->movedTo(), "");
}

TEST_F(PrefsFolderTest, ADamagedFileIsMovedAsideWithItsWalAndTheGameStartsOnAFreshStore) {
    for (const StoreDamage& damage : StoreDamages()) {
        SCOPED_TRACE(damage.why);
        // All damages run in one fixture, so messages and moved files from the last round must go,
        // or the count of one message below would fail.
        said.clear();
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        MakeSoundStore(file);
        damage.apply(file);
        // Some damage may leave no regular file at the path; there are then no bytes to compare,
        // and only the kind of the moved entry is checked.
        const bool wasFile = fs::is_regular_file(file);
        const std::string damaged = wasFile ? ReadFile(file) : "";

        auto prefs = OpenFolder();
        ASSERT_NE(prefs->file(), nullptr) << ::testing::PrintToString(said);
        ASSERT_TRUE(prefs->store().Set(kRecordKey, "fresh").ok()) << "the fresh store saves";
        const fs::path moved = prefs->movedTo();
        EXPECT_EQ(moved.parent_path(), folder.Path());
        EXPECT_EQ(moved.filename().string().rfind("prefs.sqlite3.damaged-", 0), 0u) << moved;
        if (wasFile) {
            EXPECT_EQ(ReadFile(moved), damaged) << "the damaged file is kept as it was";
        } else {
            EXPECT_TRUE(fs::is_directory(moved));
        }
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind("warning: ", 0), 0u) << said[0];
        EXPECT_NE(said[0].find(moved.string()), std::string::npos) << said[0];
        // Dropped before the file is opened again by its path, so "fresh" has to come from the
        // file under its usual name.
        prefs.reset();
        auto again = SqlitePrefStore::Open(file.string());
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again.value()->Get(kRecordKey), "fresh");
    }
}

// The newest saves of a crashed game are only in its WAL; the damage is elsewhere in the file.
// The record is saved from the WAL into the fresh store.
TEST_F(PrefsFolderTest, ValuesThatCanStillBeReadAreSavedThroughTheWal) {
    MakeSoundStore(file);
    const int events = RootPage(file, "events");
    const char* level7 =
        R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":7,"string":""}]})";
    // A second process saves Level 7 and dies without closing: the save stays in the WAL.
    {
        // Four arguments select the peer's save role. Status 0 also proves that it read kLevel5
        // first, since it exits with 3 otherwise.
        PeerProcess peer(DOGRUN_PREFS_PEER, {file.string(), kRecordKey, kLevel5, level7});
        ASSERT_EQ(peer.Finish(), 0);
    }
    // Without this check the test could pass with level 7 already in the main file, proving
    // nothing about the WAL.
    ASSERT_GT(fs::file_size(folder / "prefs.sqlite3-wal"), 0u);
    // Done only after the peer has exited, as the peer needs a sound file to open.
    ScribblePage(file, events);

    auto prefs = OpenFolder();
    ASSERT_NE(prefs->file(), nullptr);
    EXPECT_EQ(prefs->store().Get(kRecordKey), level7);
    EXPECT_EQ(prefs->store().Get("Muted"), "1");
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("2 values were saved"), std::string::npos) << said[0];
    // SQLite looks for a WAL under the database's name plus "-wal", so the pair must be renamed
    // alike to stay together.
    EXPECT_TRUE(fs::exists(prefs->movedTo() + "-wal")) << "the WAL went aside with its file";
}

TEST_F(PrefsFolderTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    std::vector<std::string> moved, contents;
    for (int i = 0; i < 3; ++i) {
        fs::remove(file);
        std::ofstream(file) << "damage number " << i;
        auto prefs = OpenFolder();
        ASSERT_NE(prefs->file(), nullptr);
        moved.push_back(prefs->movedTo());
    }
    // Read only after the last round: had round 2 reused the name from round 0, the first entry
    // would now read "damage number 2".
    for (const std::string& m : moved) contents.push_back(ReadFile(m));
    EXPECT_EQ(contents,
              (std::vector<std::string>{"damage number 0", "damage number 1", "damage number 2"}))
        << ::testing::PrintToString(moved);
}

TEST_F(PrefsFolderTest, WhileAnotherCopyOwnsTheFolderThisOnePlaysFromMemoryWithItsValues) {
    MakeSoundStore(file);
    PeerProcess owner(DOGRUN_PREFS_PEER, {"lock", folder.Path().string()});
    // The peer says this only once it holds the lock, so opening the folder below cannot race it.
    ASSERT_EQ(owner.ReadLine(), "owned");
    const std::string before = ReadFile(file);

    auto prefs = OpenFolder();
    EXPECT_EQ(prefs->file(), nullptr);
    EXPECT_EQ(prefs->store().Get(kRecordKey), kLevel5) << "the player's level, read";
    ASSERT_TRUE(prefs->store().Set(kRecordKey, "changed in memory").ok());
    // Closed before the comparison, so a write made on closing would show up too.
    prefs.reset();
    EXPECT_EQ(ReadFile(file), before) << "the owner's file is not touched";
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find("Another copy of the game"), std::string::npos) << said[0];
}

TEST_F(PrefsFolderTest, WithoutAFolderTheGamePlaysFromMemoryAndSaysSo) {
    auto prefs = PrefsFolder::InMemory("No data folder (HOME is not set)");
    EXPECT_EQ(prefs->file(), nullptr);
    ASSERT_TRUE(prefs->store().Set("k", "v").ok());
    EXPECT_EQ(prefs->store().Get("k"), "v");
    // Counted after the Set and Get, so neither of them may add a message of its own.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("progress will not be kept"), std::string::npos) << said[0];
}

}  // namespace
}  // namespace engine

// The data folder's lock, between real processes: prefs_peer takes it as the game does.

#include "engine/platform/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/peer_process.h"
#include "tests/platform/temp_folder.h"

namespace engine {
namespace {

using testing_support::PeerProcess;
using testing_support::TempFolder;

// Ownership passes from `first` to this process and then to `fourth`; the attempts made while
// someone holds the folder must be turned away.
TEST(FolderLock, OneProcessOwnsTheFolderUntilItDiesHoweverItDies) {
    TempFolder folder;
    const std::string path = folder.Path().string();
    PeerProcess first(DOGRUN_PREFS_PEER, {"lock", path});
    // ASSERT, since nothing below means anything unless the peer owns the folder. Waiting for its
    // line also fixes the order: `second` starts only after the lock is taken.
    ASSERT_EQ(first.ReadLine(), "owned");
    {
        PeerProcess second(DOGRUN_PREFS_PEER, {"lock", path});
        EXPECT_EQ(second.ReadLine(), "elsewhere");
    }
    {
        const FolderLock mine = FolderLock::Acquire(path);
        EXPECT_EQ(mine.state(), FolderLock::State::HeldElsewhere);
        EXPECT_FALSE(mine.error().empty());
    }

    first.Kill();  // SIGKILL: nothing of its own runs
    FolderLock mine = FolderLock::Acquire(path);
    EXPECT_EQ(mine.state(), FolderLock::State::Owned) << "a killed owner never locks the folder";
    PeerProcess third(DOGRUN_PREFS_PEER, {"lock", path});
    EXPECT_EQ(third.ReadLine(), "elsewhere");

    // Assigning an empty lock over the held one must release it while this process lives on, the
    // counterpart to release by death above.
    mine = FolderLock();  // let go
    PeerProcess fourth(DOGRUN_PREFS_PEER, {"lock", path});
    EXPECT_EQ(fourth.ReadLine(), "owned");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the lock is no file in the folder";
}

TEST(FolderLock, AFolderThatIsNotThereCannotBeLocked) {
    TempFolder folder;
    // Unavailable is kept apart from HeldElsewhere: no other process is involved here, yet an
    // error text is still due.
    const FolderLock lock = FolderLock::Acquire((folder / "missing").string());
    EXPECT_EQ(lock.state(), FolderLock::State::Unavailable);
    EXPECT_FALSE(lock.error().empty());
}

}  // namespace
}  // namespace engine

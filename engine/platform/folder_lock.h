#pragma once
// One process at a time owns a data folder: an exclusive flock() on the folder itself.
//
// The kernel lets go of the lock when its holder dies, however it dies, so a kill never locks
// the player out; no file is created for it (a lock file whose mere presence meant "in use"
// would outlive a crash), and it works in a read-only folder too. flock, not fcntl: an fcntl
// lock is dropped when any descriptor of the file is closed anywhere in the process, and SQLite
// uses fcntl locks of its own on the store's file, which this lock never touches.

#include <string>

namespace engine {

class FolderLock {
public:
    enum class State {
        Owned,          ///< this process holds the lock until the object goes
        HeldElsewhere,  ///< another process (another copy of the game) holds it
        Unavailable,  ///< the folder cannot be locked (no such folder, no flock on its file system)
    };

    /// A lock on nothing (Unavailable), for a game without a data folder.
    FolderLock() = default;
    /// Tries to take the lock without waiting.
    [[nodiscard]] static FolderLock Acquire(const std::string& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    /// Lets go of the lock.
    ~FolderLock();

    [[nodiscard]] State state() const { return state_; }
    /// Why the lock is not Owned (the system's message), else empty.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string error_;
};

}  // namespace engine

#pragma once
// The desktop game's preference store for its data folder, opened so that the game always
// starts and never writes over a player's progress it could not read.
//
// Open, in order:
// 1. Takes the folder's lock (folder_lock.h). When another copy of the game holds it, this copy
//    plays from a store in memory filled with the file's values and says so (a warning).
// 2. Opens prefs.sqlite3 (sqlite_prefs.h), which also checks the whole file. A failure is tried
//    once more on a fresh connection: a one-off read error is not damage.
// 3. When that fails too, CheckStoreFile looks at the file afresh. Damage confirmed (not a
//    database, a damaged page, a folder in its place): the file goes aside with its -wal and
//    -shm, as prefs.sqlite3.damaged-<UTC stamp> (then -2, -3, ...: never over an earlier one),
//    the values that can still be read from it (through its WAL) go into a fresh store, and the
//    game starts on that (a warning).
// 4. Anything else (a read-only folder, a full disk, a failing disk): a store in memory filled
//    with what can be read, and one error saying that progress will not be kept.
// Each way logs what happened once (subsystem "prefs").

#include <memory>
#include <string>

#include "engine/core/prefs.h"
#include "engine/platform/folder_lock.h"
#include "engine/platform/sqlite_prefs.h"

namespace engine {

class PrefsFolder {
public:
    /// Opens the store of `folder` (which exists) as above; never fails.
    [[nodiscard]] static std::unique_ptr<PrefsFolder> Open(const std::string& folder);
    /// A store in memory only, for when there is no data folder to use; logs `why` as the error.
    [[nodiscard]] static std::unique_ptr<PrefsFolder> InMemory(const std::string& why);
    /// A store in memory on purpose, for tools that play without keeping anything (level
    /// maps): empty, silent, gone with the object.
    [[nodiscard]] static std::unique_ptr<PrefsFolder> Scratch();

    PrefsFolder(const PrefsFolder&) = delete;
    PrefsFolder& operator=(const PrefsFolder&) = delete;

    /// The store to install (World::SetPrefs): the file's, or the one in memory.
    [[nodiscard]] PrefStore& store() { return file_ ? static_cast<PrefStore&>(*file_) : memory_; }
    /// The file's store, or nullptr when the game plays from memory.
    [[nodiscard]] SqlitePrefStore* file() const { return file_.get(); }
    /// The file's path inside the folder.
    [[nodiscard]] const std::string& path() const { return path_; }
    /// Where a damaged file was moved to (its full path), or empty.
    [[nodiscard]] const std::string& movedTo() const { return movedTo_; }

private:
    PrefsFolder(FolderLock lock, std::string path)
        : lock_(std::move(lock)), path_(std::move(path)) {}
    void FillMemory(const StoreRows& read);

    FolderLock lock_;
    std::string path_;
    std::string movedTo_;
    MemoryPrefStore memory_;
    std::unique_ptr<SqlitePrefStore> file_;  // last: closed first, while the lock is held
};

}  // namespace engine

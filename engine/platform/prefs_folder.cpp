/*
 * Opens a folder's preference store and decides whether the game plays from the file or from
 * memory. Open takes the lock first, then tries the file twice; a file confirmed damaged is
 * renamed by MoveAside and its readable rows are copied into a fresh store, while other failures
 * fill memory_ instead. file_ is the switch: while it is null, store() hands out memory_. So each
 * path that plays from memory returns without setting it, and the salvage path sets it after the
 * rows are copied.
 */
#include "engine/platform/prefs_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/utc_stamp.h"

namespace engine {
namespace {

bool Exists(const std::string& path) {
    // lstat looks at the name itself, so a dangling symbolic link counts as taken too.
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Renames without ever replacing what is at `to`; the error's text, or empty.
std::string RenameNoReplace(const std::string& from, const std::string& to) {
    // The kernel checks and renames in one step, so a file that appears at `to` after the caller's
    // Exists check is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    return std::strerror(errno);
}

// Moves the file and its -wal and -shm aside under the first free name
// <path>.damaged-<stamp>[-n]; the new path of the file, or an error.
Result<std::string> MoveAside(const std::string& path) {
    const std::string stem = path + ".damaged-" + UtcStampNow();
    for (int n = 1; n < 1000; ++n) {
        const std::string to = n == 1 ? stem : stem + "-" + std::to_string(n);
        // All three names must be free, because the -wal and -shm files follow under the same
        // stem: if just <stem>-wal is taken, the next try is <stem>-2.
        if (Exists(to) || Exists(to + "-wal") || Exists(to + "-shm")) continue;
        std::string error = RenameNoReplace(path, to);
        // RenameNoReplace hands back text, not errno, so the collision is recognised by its
        // message.
        if (error == std::strerror(EEXIST)) continue;  // taken meanwhile
        if (!error.empty()) return Error{"cannot move it aside: " + error};
        // The WAL holds committed values the main file may not have yet: it moves with it, under
        // the name SQLite looks for next to the moved file. The shared memory is rebuilt from
        // the WAL, but it moves too, so nothing stale is left beside the fresh store.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (!Exists(path + suffix)) continue;
            if (std::string e = RenameNoReplace(path + suffix, to + suffix); !e.empty()) {
                // The main file has already moved by now; returning an error makes Open play from
                // memory rather than start a fresh store beside the leftover file.
                return Error{"moved to " + to + ", but its " + suffix + " file stays: " + e};
            }
        }
        return to;
    }
    return Error{"cannot move it aside: every name is taken"};
}

std::string Values(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

}  // namespace

void PrefsFolder::FillMemory(const StoreRows& read) {
    for (const auto& [key, value] : read.rows) (void)memory_.Set(key, value);
}

std::unique_ptr<PrefsFolder> PrefsFolder::InMemory(const std::string& why) {
    std::unique_ptr<PrefsFolder> prefs(new PrefsFolder(FolderLock(), ""));
    Log::Error("prefs", why + "; the game plays from memory and progress will not be kept");
    return prefs;
}

std::unique_ptr<PrefsFolder> PrefsFolder::Scratch() {
    return std::unique_ptr<PrefsFolder>(new PrefsFolder(FolderLock(), ""));
}

std::unique_ptr<PrefsFolder> PrefsFolder::Open(const std::string& folder) {
    FolderLock lock = FolderLock::Acquire(folder);
    // State and error are copied out here because the lock is moved into the object below.
    const FolderLock::State state = lock.state();
    const std::string lockError = lock.error();
    std::unique_ptr<PrefsFolder> prefs(
        new PrefsFolder(std::move(lock), folder + "/" + kPrefsFileName));
    const std::string& path = prefs->path_;

    if (state == FolderLock::State::HeldElsewhere) {
        // This path returns before SqlitePrefStore::Open, so what this copy sets later lands in
        // memory_.
        prefs->FillMemory(ReadStoreRows(path));
        Log::Warning("prefs", "Another copy of the game is using the data folder '" + folder +
                                  "'; this copy plays from memory and its progress will not "
                                  "be kept");
        return prefs;
    }
    if (state == FolderLock::State::Unavailable) {
        // Nothing better to do than to go on unguarded; a second copy is unlikely anyway.
        Log::Info("prefs", "The data folder '" + folder + "' cannot be locked (" + lockError +
                               "); another copy of the game would not be noticed");
    }

    auto opened = SqlitePrefStore::Open(path);
    if (!opened) {
        // Kept for the log, since the second try overwrites `opened` and the first reason with it.
        const std::string first = opened.error();
        opened = SqlitePrefStore::Open(path);  // a fresh connection, a clean read
        if (opened) {
            Log::Info("prefs",
                      "The preference store opened at the second try (the first: " + first + ")");
        }
    }
    if (opened) {
        prefs->file_ = std::move(opened).value();
        return prefs;
    }
    const std::string failure = opened.error();

    const StoreFileCheck check = CheckStoreFile(path);
    // Only a confirmed Damaged verdict lets the file be renamed; otherwise it stays where it is
    // and its rows are just read.
    if (check.verdict != StoreFileCheck::Verdict::Damaged) {
        prefs->FillMemory(ReadStoreRows(path));
        Log::Error("prefs", "The preference store cannot be used (" + failure +
                                "); the game plays from memory and progress will not be kept");
        return prefs;
    }

    Result<std::string> moved = MoveAside(path);
    if (!moved) {
        prefs->FillMemory(ReadStoreRows(path));
        Log::Error("prefs", "The preference store '" + path + "' is damaged (" + check.why +
                                ") and " + moved.error() +
                                "; the game plays from memory and progress will not be kept");
        return prefs;
    }
    prefs->movedTo_ = moved.value();
    // Read from the new path, before a fresh store is created at the old one.
    const StoreRows salvaged = ReadStoreRows(prefs->movedTo_);
    auto fresh = SqlitePrefStore::Open(path);
    if (!fresh) {
        // The rows read from the moved file serve here, so the player still sees the progress that
        // could be salvaged.
        prefs->FillMemory(salvaged);
        Log::Error("prefs", "The preference store '" + path + "' was damaged (" + check.why +
                                ") and is kept as '" + prefs->movedTo_ +
                                "', but a fresh one cannot be made (" + fresh.error() +
                                "); the game plays from memory and progress will not be kept");
        return prefs;
    }
    std::size_t kept = 0;
    std::string lost;
    for (const auto& [key, value] : salvaged.rows) {
        // One value that fails does not stop the rest; the first failure's reason is the one kept
        // for the log.
        if (Result<void> set = fresh.value()->Set(key, value)) {
            ++kept;
        } else if (lost.empty()) {
            lost = set.error();
        }
    }
    prefs->file_ = std::move(fresh).value();
    std::string message = "The preference store '" + path + "' was damaged (" + check.why +
                          "); it is kept as '" + prefs->movedTo_ + "' and " + Values(kept) +
                          (kept == 1 ? " was" : " were") + " saved into a fresh store";
    if (!salvaged.error.empty()) message += " (the rest cannot be read: " + salvaged.error + ")";
    if (!lost.empty()) message += " (some could not be saved: " + lost + ")";
    Log::Warning("prefs", message);
    return prefs;
}

}  // namespace engine

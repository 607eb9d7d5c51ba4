// A second process for the store tests, in three roles:
//
//   prefs_peer FILE KEY EXPECTED NEW   opens the store at FILE, checks that KEY reads EXPECTED,
//                                      saves NEW under KEY and then dies without closing
//                                      anything, as a crash straight after the save would
//   prefs_peer hold FILE               holds FILE's write lock (BEGIN EXCLUSIVE), as a tool
//                                      would, says "held" on its standard output and keeps the
//                                      lock until its standard input closes
//   prefs_peer lock FOLDER             takes the folder's lock as the game does, says "owned",
//                                      "elsewhere" or "unavailable", and keeps it until its
//                                      standard input closes
//
// Exit status: 0 done, 1 bad arguments, 2 cannot open, 3 KEY did not read EXPECTED,
// 4 the save failed, 5 the lock could not be taken.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/folder_lock.h"
#include "engine/platform/sqlite_prefs.h"

namespace {

// Says a word to the test and waits until the test closes our standard input.
void SayAndWait(const char* word) {
    std::printf("%s\n", word);
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

int Hold(const char* file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 2;
    }
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 5;
    }
    SayAndWait("held");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

int Lock(const char* folder) {
    const engine::FolderLock lock = engine::FolderLock::Acquire(folder);
    switch (lock.state()) {
        case engine::FolderLock::State::Owned:
            SayAndWait("owned");
            return 0;
        case engine::FolderLock::State::HeldElsewhere:
            SayAndWait("elsewhere");
            return 5;
        case engine::FolderLock::State::Unavailable:
            SayAndWait("unavailable");
            return 5;
    }
    return 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "lock") == 0) return Lock(argv[2]);
    if (argc != 5) {
        std::fprintf(stderr, "usage: prefs_peer FILE KEY EXPECTED NEW | hold FILE | lock FOLDER\n");
        return 1;
    }
    auto opened = engine::SqlitePrefStore::Open(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 2;
    }
    engine::SqlitePrefStore& store = *opened.value();
    if (store.Get(argv[2]) != argv[3]) return 3;
    const engine::Result<void> saved = store.Set(argv[2], argv[4]);
    if (!saved) {
        std::fprintf(stderr, "%s\n", saved.error().c_str());
        return 4;
    }
    std::_Exit(0);  // no destructors, no close: only what the save made durable survives
}

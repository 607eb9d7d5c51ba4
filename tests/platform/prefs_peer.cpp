// A second process for the store tests: prefs_peer FILE KEY EXPECTED NEW opens the store at
// FILE, checks that KEY reads EXPECTED, saves NEW under KEY and then dies without closing
// anything, as a crash straight after the save would.
//
// Exit status: 0 done, 1 bad arguments, 2 cannot open, 3 KEY did not read EXPECTED,
// 4 the save failed.

#include <cstdio>
#include <cstdlib>

#include "engine/platform/sqlite_prefs.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: prefs_peer FILE KEY EXPECTED NEW\n");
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

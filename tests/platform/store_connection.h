#pragma once
// The preference store's own SQLite connection, for tests and benchmarks that must look at or
// change the file through it (per-connection pragmas, temporary triggers, its transaction
// state). The game hands the connection to nobody.

#include "engine/platform/sqlite_prefs.h"

namespace engine::testing_support {

struct StoreConnection {
    static sqlite3* Of(const SqlitePrefStore& store) { return store.db_; }
};

}  // namespace engine::testing_support

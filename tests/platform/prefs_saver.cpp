// The kill test's saver: prefs_saver FILE KEY FIRST PROGRESS opens the store at FILE and saves
// record FIRST, FIRST + 1, ... (kill_record.h) under KEY, one Set each, as fast as it can,
// until it is killed. Before each save it notes the record's number as begun in PROGRESS (a
// mapped SaveProgress), after it as done, so the test can tell where its kill landed.
//
// Exit status (it only exits on trouble): 1 bad arguments, 2 cannot open the store or the
// progress file, 4 a save failed.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/sqlite_prefs.h"
#include "tests/platform/kill_record.h"

using engine::testing_support::KillRecordText;
using engine::testing_support::SaveProgress;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: prefs_saver FILE KEY FIRST PROGRESS\n");
        return 1;
    }
    const std::string key = argv[2];
    const auto first = static_cast<std::int32_t>(std::atoi(argv[3]));

    const int fd = ::open(argv[4], O_RDWR);
    void* mapped =
        fd < 0 ? MAP_FAILED
               : ::mmap(nullptr, sizeof(SaveProgress), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror(argv[4]);
        return 2;
    }
    auto* progress = static_cast<SaveProgress*>(mapped);

    auto opened = engine::SqlitePrefStore::Open(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 2;
    }
    engine::SqlitePrefStore& store = *opened.value();

    for (std::int32_t n = first;; ++n) {
        const std::string text = KillRecordText(n);  // made before the save begins
        std::atomic_ref<std::int64_t>(progress->begun).store(n);
        const engine::Result<void> saved = store.Set(key, text);
        if (!saved) {
            std::fprintf(stderr, "%s\n", saved.error().c_str());
            return 4;
        }
        std::atomic_ref<std::int64_t>(progress->done).store(n);
    }
}

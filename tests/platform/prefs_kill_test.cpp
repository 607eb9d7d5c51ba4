// The stored record survives the game being killed while it saves: a saver process saves
// numbered records through the SQLite store in a loop, and is killed (SIGKILL: no handler, no
// clean-up) at a random moment, 200 times over. After each kill the record in the file must be
// one of the whole records the saver wrote: the last one whose save returned, or the one it
// was saving when it died. Never a torn one, never an older one, and the game must read it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/sqlite_prefs.h"
#include "tests/platform/kill_record.h"
#include "tests/platform/temp_folder.h"

extern char** environ;

namespace engine {
namespace {

using Quorrin::Managers::SaveManager;
using testing_support::KillRecord;
using testing_support::KillRecordText;
using testing_support::SaveProgress;
using testing_support::TempFolder;

constexpr char kKey[] = "DogRunSave";

// The progress page the test shares with the saver, through a file in the test's folder.
class SharedProgress {
public:
    explicit SharedProgress(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(::ftruncate(fd_, sizeof(SaveProgress)), 0);
        void* mapped =
            ::mmap(nullptr, sizeof(SaveProgress), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        EXPECT_NE(mapped, MAP_FAILED);
        progress_ = mapped == MAP_FAILED ? nullptr : static_cast<SaveProgress*>(mapped);
    }
    ~SharedProgress() {
        if (progress_) ::munmap(progress_, sizeof(SaveProgress));
        if (fd_ >= 0) ::close(fd_);
    }
    SharedProgress(const SharedProgress&) = delete;
    SharedProgress& operator=(const SharedProgress&) = delete;

    [[nodiscard]] bool ok() const { return progress_ != nullptr; }
    const std::string& path() const { return path_; }
    void Reset(std::int64_t lastDone) {
        Begun().store(lastDone);
        Done().store(lastDone);
    }
    std::atomic_ref<std::int64_t> Begun() {
        return std::atomic_ref<std::int64_t>(progress_->begun);
    }
    std::atomic_ref<std::int64_t> Done() { return std::atomic_ref<std::int64_t>(progress_->done); }

private:
    std::string path_;
    int fd_ = -1;
    SaveProgress* progress_ = nullptr;
};

pid_t SpawnSaver(const std::string& store, std::int32_t first, const std::string& progress) {
    std::vector<std::string> words = {DOGRUN_PREFS_SAVER, store, kKey, std::to_string(first),
                                      progress};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

TEST(PrefsKill, TheRecordIsAlwaysAWholeOneAfterAKillAtAnyMoment) {
    TempFolder folder;
    const std::string path = (folder / kPrefsFileName).string();
    SharedProgress progress((folder / "progress").string());
    ASSERT_TRUE(progress.ok());
    {
        auto store = SqlitePrefStore::Open(path);
        ASSERT_TRUE(store.ok()) << store.error();
        ASSERT_TRUE(store.value()->Set(kKey, KillRecordText(0)).ok());
    }

    // Seeded, so a failure can be replayed; the delay runs from the saver's first save.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    constexpr int kKills = 200;
    std::int32_t lastDone = 0;
    int midSave = 0, midSaveKeptNew = 0;
    std::int64_t saves = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        progress.Reset(lastDone);
        const pid_t pid = SpawnSaver(path, lastDone + 1, progress.path());
        ASSERT_GT(pid, 0);

        // Until the saver's first save has returned (it may have died instead).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (progress.Done().load() == lastDone) {
            ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0)
                << "the saver ended on its own, status " << status;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the saver never saved";
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver ended before the kill, status " << status;

        const auto done = static_cast<std::int32_t>(progress.Done().load());
        const auto begun = static_cast<std::int32_t>(progress.Begun().load());
        ASSERT_TRUE(begun == done || begun == done + 1) << begun << " " << done;
        saves += done - lastDone;

        // What the next start of the game finds.
        auto store = SqlitePrefStore::Open(path);
        ASSERT_TRUE(store.ok()) << store.error();
        const std::optional<std::string> text = store.value()->Get(kKey);
        ASSERT_TRUE(text.has_value());
        std::int32_t found = -1;
        for (std::int32_t n : {done, begun}) {
            if (*text == KillRecordText(n)) found = n;
        }
        ASSERT_NE(found, -1) << "neither record " << done << " nor " << begun << ": " << *text;
        const auto read = SaveManager::FromText(*text);
        ASSERT_TRUE(read.has_value()) << *text;
        EXPECT_EQ(read->saves, KillRecord(found).saves);

        if (begun != done) {
            ++midSave;
            if (found == begun) ++midSaveKeptNew;
        }
        lastDone = found;
    }

    // How the kills fell, for the record of this run.
    std::printf(
        "[ kills    ] %d kills after %lld saves: %d during a save (%d of them kept the new "
        "record, %d the old), %d between saves\n",
        kKills, static_cast<long long>(saves), midSave, midSaveKeptNew, midSave - midSaveKeptNew,
        kKills - midSave);
    ::testing::Test::RecordProperty("kills_during_a_save", midSave);
    EXPECT_GT(midSave, 0) << "no kill landed inside a save: the test proves nothing";
}

}  // namespace
}  // namespace engine

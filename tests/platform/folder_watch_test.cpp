// The folder watch: what counts as a change between two looks.

#include "engine/platform/folder_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The members are public because the cases' lambdas sit in a class derived from this one, and C++
// does not let them reach protected members through a plain FolderWatchTest&.
class FolderWatchTest : public ::testing::Test {
public:  // the cases' actions reach it
    FolderWatchTest() {
        root = fs::temp_directory_path() /
               ("dogrun-watch-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before its destructor may have left; the folder name is the
        // same every time for a given test.
        fs::remove_all(root);
        fs::create_directories(root / "Levels");
        Write("build.json", "{}");
        Write("Levels/1.json", "{\"type\": \"Level\"}");
    }
    ~FolderWatchTest() override { fs::remove_all(root); }
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        // The temporary stream closes at the end of the statement, so the new size is on disk
        // before the next look.
        std::ofstream(root / file, std::ios::trunc) << text;
    }
    void Touch(const std::string& file, int seconds) {
        fs::last_write_time(root / file,
                            fs::last_write_time(root / file) + std::chrono::seconds(seconds));
    }
    fs::path root;
};

TEST_F(FolderWatchTest, ReportsWhatChangedCameOrWentSinceTheLastLook) {
    struct Case {
        const char* what;
        std::function<void(FolderWatchTest&)> act;
        std::vector<std::string> changes;
    };
    // The order matters: all cases share one folder and one watch, so each starts from what the
    // last one left. Removing Levels/1.json before the case that touches it would make that one
    // throw.
    const Case cases[] = {
        {"nothing done", [](FolderWatchTest&) {}, {}},
        {"the same bytes saved again, a new time",
         [](FolderWatchTest& t) { t.Touch("Levels/1.json", 2); },
         {"Levels/1.json"}},
        {"new bytes of another size, the same time",
         [](FolderWatchTest& t) {
             // Puts the old time back after the write, leaving only the size to give the change
             // away: 2 bytes become 14.
             const auto time = fs::last_write_time(t.root / "build.json");
             t.Write("build.json", "{\"scenes\": []}");
             fs::last_write_time(t.root / "build.json", time);
         },
         {"build.json"}},
        {"a new file in a new folder",
         [](FolderWatchTest& t) { t.Write("templates/A.json", "{}"); },
         {"templates/A.json"}},
        {"a file removed",
         [](FolderWatchTest& t) { fs::remove(t.root / "Levels/1.json"); },
         {"Levels/1.json"}},
        {"hidden files and folders are not content",
         [](FolderWatchTest& t) {
             t.Write(".swap.json", "x");
             t.Write(".git/HEAD", "x");
         },
         {}},
        {"a link is not followed",
         [](FolderWatchTest& t) { fs::create_symlink("/etc/hostname", t.root / "link.json"); },
         {}},
    };
    // Created once the fixture's files exist; they are its starting point, so the first case
    // expects no changes.
    engine::FolderWatch watch(root.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*this);
        EXPECT_EQ(watch.Changes(), c.changes);
        EXPECT_TRUE(watch.Changes().empty()) << "a change is reported once";
    }
}

TEST(FolderWatch, AFolderThatIsNotThereHasNoFilesAndNoError) {
    engine::FolderWatch watch("/no/such/folder/anywhere");
    EXPECT_TRUE(watch.Changes().empty());
}

}  // namespace

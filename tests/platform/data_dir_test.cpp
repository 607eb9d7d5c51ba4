// Choosing and creating the data folder.

#include "engine/platform/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/platform/temp_folder.h"

namespace engine {
namespace {

using testing_support::TempFolder;

// Sets HOME and XDG_DATA_HOME for one test and puts the real ones back afterwards. The test
// runs in its temporary folder, so a relative path that goes wrong lands there too.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A variable that is not set leaves its entry as nullopt, so TearDown unsets it again
        // instead of leaving it behind as an empty string.
        for (auto& [name, saved] : saved_) {
            if (const char* value = std::getenv(name)) saved = value;
        }
        savedWorkingDir_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
    }
    void TearDown() override {
        for (const auto& [name, saved] : saved_) SetEnv(name, saved);
        // TearDown runs before the fixture's members are destroyed, so the process has left the
        // temporary folder by the time the folder object goes away.
        std::filesystem::current_path(savedWorkingDir_);
    }

    // nullopt removes the variable while "" sets it to an empty value; the cases below rely on
    // telling the two apart.
    static void SetEnv(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // "~" at the start of a path stands for this test's temporary folder.
    std::optional<std::string> InFolder(const std::optional<std::string>& path) const {
        // Absent, empty and relative values pass through untouched, so they reach the code under
        // test as written. With the folder at /tmp/t, "~/h" becomes "/tmp/t/h": only the "~" is
        // cut and the slash stays.
        if (!path || path->empty() || (*path)[0] != '~') return path;
        return folder.Path().string() + path->substr(1);
    }

    TempFolder folder;

private:
    std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}},
                                                                    {"XDG_DATA_HOME", {}}};
    std::filesystem::path savedWorkingDir_;
};

TEST_F(DataDirTest, ChoosesTheFolderAndCreatesItWithItsParents) {
    struct Case {
        const char* why;
        std::optional<std::string> flag, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"--data-dir wins over both variables", "~/flag/deep/er", "~/xdg", "~/h", "~/flag/deep/er"},
        {"XDG_DATA_HOME without the flag", {}, "~/xdg", "~/h", "~/xdg/dogrun"},
        {"HOME when XDG_DATA_HOME is unset", {}, {}, "~/h", "~/h/.local/share/dogrun"},
        {"HOME when XDG_DATA_HOME is empty", {}, "", "~/h", "~/h/.local/share/dogrun"},
        {"HOME when XDG_DATA_HOME is relative", {}, "rel/xdg", "~/h", "~/h/.local/share/dogrun"},
        {"--data-dir alone", "~/only-flag", {}, {}, "~/only-flag"},
    };
    // The cases share one temporary folder and run in order, so the HOME folder made by the third
    // case already exists for the fourth and fifth.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both variables are written on every pass, since a nullopt here is what clears the value
        // left by the case before.
        SetEnv("XDG_DATA_HOME", InFolder(c.xdg));
        SetEnv("HOME", InFolder(c.home));
        const Result<std::string> dir = ResolveDataDir(InFolder(c.flag));
        ASSERT_TRUE(dir.ok()) << dir.error();
        // Comparing as paths goes element by element, so a doubled separator would not count as a
        // difference.
        EXPECT_EQ(std::filesystem::path(dir.value()), std::filesystem::path(*InFolder(c.expected)));
        EXPECT_TRUE(std::filesystem::is_directory(dir.value()));
    }
    // The working directory is the temporary folder, so "rel/xdg" taken as a path would have
    // created "rel" right here.
    EXPECT_FALSE(std::filesystem::exists(folder / "rel")) << "a relative XDG_DATA_HOME is ignored";
}

TEST_F(DataDirTest, KeepsAnExistingFolderAsItIs) {
    std::filesystem::create_directories(folder / "data");
    // The unnamed stream closes at the end of the statement, so the file is written before
    // ResolveDataDir runs.
    std::ofstream(folder / "data" / "prefs.sqlite3") << "kept";
    const Result<std::string> dir = ResolveDataDir((folder / "data").string());
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "prefs.sqlite3"));
}

TEST_F(DataDirTest, ReportsAFolderItCannotHaveAsAnError) {
    // This one file blocks two cases: as the data folder itself, and as the parent of
    // "~/file/data".
    std::ofstream(folder / "file") << "not a folder";
    std::filesystem::create_directories(folder / "xdg");
    std::ofstream(folder / "xdg" / "dogrun") << "not a folder either";

    struct Case {
        const char* why;
        std::optional<std::string> flag, xdg, home;
    };
    const Case cases[] = {
        {"--data-dir is a file", "~/file", {}, "~/h"},
        {"--data-dir is under a file", "~/file/data", {}, "~/h"},
        {"XDG_DATA_HOME/dogrun is a file", {}, "~/xdg", "~/h"},
        {"--data-dir is empty", "", {}, "~/h"},
        {"no flag, no XDG_DATA_HOME, no HOME", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetEnv("XDG_DATA_HOME", InFolder(c.xdg));
        SetEnv("HOME", InFolder(c.home));
        const Result<std::string> dir = ResolveDataDir(InFolder(c.flag));
        ASSERT_FALSE(dir.ok()) << dir.value();
        EXPECT_NE(dir.error().find("data folder"), std::string::npos) << dir.error();
    }
    // Every case with a HOME uses "~/h", so falling back to it would have left this folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "h")) << "no fallback after an error";
    EXPECT_EQ(testing_support::ReadFile(folder / "file"), "not a folder");
}

}  // namespace
}  // namespace engine

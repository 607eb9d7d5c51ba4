// The desktop content folder: reads below its root and nowhere else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/folder_source.h"
#include "temp_folder.h"

namespace {

using engine::FolderSource;
using engine::testing_support::TempFolder;

// An ofstream does not create missing folders, so the parents come first. Binary mode keeps the
// bytes exactly as given.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FolderSource, ReadsFilesBelowItsRootOnly) {
    TempFolder temp;
    Write(temp / "content/scenes/game.json", "{\"objects\": []}");
    // The explicit length of 2 is needed because a string built from the bare literal would end at
    // the zero byte and be empty.
    Write(temp / "content/bin.dat", std::string("\0\xff", 2));
    // The file really exists beside the root, so nullopt for it below means a refusal and not a
    // missing file.
    Write(temp / "secret.json", "outside");
    FolderSource source((temp / "content").string());
    EXPECT_EQ(source.Read("scenes/game.json"), "{\"objects\": []}");
    EXPECT_EQ(source.Read("bin.dat"), std::string("\0\xff", 2)) << "bytes as they are";
    EXPECT_EQ(source.Read("scenes/missing.json"), std::nullopt);
    EXPECT_EQ(source.Read("scenes"), std::nullopt) << "a folder is not a file";
    EXPECT_EQ(source.Read("../secret.json"), std::nullopt);
    EXPECT_EQ(source.Read((temp / "secret.json").string()), std::nullopt) << "absolute";
}

TEST(FolderSource, ListsEntriesSortedWithFoldersMarked) {
    TempFolder temp;
    Write(temp / "Levels/2.json", "");
    Write(temp / "Levels/10.json", "");
    Write(temp / "Levels/deep/x.json", "");
    FolderSource source(temp.Path().string());
    using Names = std::vector<std::string>;
    EXPECT_EQ(source.List(""), Names{"Levels/"});
    // Names sort as text, not as numbers: '1' comes before '2', so "10.json" is first. The file
    // inside "deep" is not listed.
    EXPECT_EQ(source.List("Levels/"), (Names{"10.json", "2.json", "deep/"}));
    EXPECT_EQ(source.List("Missing"), Names{});
    // The parent holds at least the temporary folder itself, so an empty list shows that ".." was
    // not followed.
    EXPECT_EQ(source.List(".."), Names{});
    EXPECT_EQ(FolderSource((temp / "none").string()).List(""), Names{});
}

}  // namespace

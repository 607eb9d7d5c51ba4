// The desktop content folder: reads below its root and nowhere else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/folder_source.h"
#include "temp_folder.h"

namespace {

using engine::FolderSource;
using engine::testing_support::TempFolder;

// Makes the parent folders first, because an ofstream does not create them and would fail without
// a word. Binary mode keeps the bytes exactly as given.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FolderSource, ReadsFilesBelowItsRootOnly) {
    TempFolder temp;
    Write(temp / "content/scenes/game.json", "{\"objects\": []}");
    // The length 2 is needed: built from the bare literal, the string would end at its leading
    // zero byte and be empty.
    Write(temp / "content/bin.dat", std::string("\0\xff", 2));
    // Lies beside the root and really exists, so the nullopt results below come from refusing the
    // path, not from a missing file.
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
    // Names sort as text, not as numbers: "10.json" comes before "2.json" because '1' is less than
    // '2'. Only one level is listed, so deep/x.json shows up just as "deep/".
    EXPECT_EQ(source.List("Levels/"), (Names{"10.json", "2.json", "deep/"}));
    EXPECT_EQ(source.List("Missing"), Names{});
    EXPECT_EQ(source.List(".."), Names{});
    // Even a root that does not exist gives an empty list rather than an exception.
    EXPECT_EQ(FolderSource((temp / "none").string()).List(""), Names{});
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using engine::data::FileRead;
using engine::data::kMaxContentFileBytes;

// A content folder with links in it: some stay inside, some lead out, some go round.
class FolderLinks : public ::testing::Test {
protected:
    // `content` is the source's root and `outside` its sibling under the same temp folder. A
    // relative link target is resolved from the folder holding the link, not from the working
    // directory.
    FolderLinks() {
        Write(temp / "outside/secret.json", "outside");
        Write(temp / "outside/Levels/1.json", "an outside level");
        Write(temp / "content/Levels/1.json", "level one");
        fs::create_symlink(temp / "outside/secret.json", content / "Levels/2.json");
        fs::create_symlink("../Levels/1.json", content / "Levels/again.json");
        fs::create_directories(content / "deep");
        // Two steps up from content/deep reach the temp folder, so this one ends at
        // outside/secret.json, past the root.
        fs::create_symlink("../../outside/secret.json", content / "deep/relative.json");
        fs::create_symlink(temp / "outside/Levels", content / "Outside");
        fs::create_directory_symlink("../Levels", content / "deep/Levels");
        // `up` resolves to content itself and `here` to deep itself, so a walk that followed
        // either would never end.
        fs::create_directory_symlink("..", content / "deep/up");
        fs::create_directory_symlink(".", content / "deep/here");
        fs::create_symlink("nowhere.json", content / "deep/dangling.json");
        // Each link names the other, so neither resolves to a file. Creating the first works
        // before the second exists, as making a symlink does not check its target.
        fs::create_symlink("loop2.json", content / "deep/loop1.json");
        fs::create_symlink("loop1.json", content / "deep/loop2.json");
    }
    TempFolder temp;
    // Must stay below `temp`: members are initialised in declaration order, and this one is built
    // from it.
    const fs::path content = temp / "content";
};

TEST_F(FolderLinks, FilesWhoseRealPathLeavesTheFolderAreRefusedWithTheReason) {
    FolderSource source(content.string());
    // The refusal names the real path, so canonical() removes any links in the temp folder's own
    // path. The parenthesis is left open for each case to finish, as with "/secret.json)".
    const std::string out =
        "leads out of the content folder (to " + fs::canonical(temp / "outside").string();
    // Three outcomes are told apart: bytes with no refusal, no bytes with a reason, and no bytes
    // with an empty refusal, which means there is no such file.
    struct Case {
        const char* why;
        const char* path;
        std::optional<std::string> bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {"a plain file", "Levels/1.json", "level one", ""},
        {"a link to a file inside", "Levels/again.json", "level one", ""},
        {"through a linked folder inside", "deep/Levels/1.json", "level one", ""},
        {"a link to a file outside", "Levels/2.json", std::nullopt, out + "/secret.json)"},
        {"a relative link climbing out", "deep/relative.json", std::nullopt, out + "/secret.json)"},
        {"through a linked folder outside", "Outside/1.json", std::nullopt,
         out + "/Levels/1.json)"},
        {"a link to nothing is missing", "deep/dangling.json", std::nullopt, ""},
        {"a loop of links is missing", "deep/loop1.json", std::nullopt, ""},
        {"a link to a folder is no file", "deep/up", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const FileRead read = source.Fetch(c.path);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.refusal, c.refusal);
        // Read must agree with Fetch on the bytes; it only lacks the reason.
        EXPECT_EQ(source.Read(c.path), c.bytes);
    }
}

TEST_F(FolderLinks, ListingsShowLinkedFilesButNoFolderOutsideAndNoWayRound) {
    FolderSource source(content.string());
    using Names = std::vector<std::string>;
    EXPECT_EQ(source.List(""), (Names{"Levels/", "deep/"})) << "Outside/ leads out";
    EXPECT_EQ(source.List("Levels"), (Names{"1.json", "2.json", "again.json"}))
        << "a link to a file outside is listed: reading it says why it is refused";
    // deep/Levels stays although it is a link too, since it leads to a sibling inside the root and
    // not back to a parent.
    EXPECT_EQ(source.List("deep"), (Names{"Levels/", "relative.json"}))
        << "up/ and here/ lead back to the folder or above it; broken links are no files";
    EXPECT_EQ(source.List("deep/Levels"), (Names{"1.json", "2.json", "again.json"}));
    EXPECT_EQ(source.List("Outside"), Names{});
    // deep/up is content itself, so this equals the root's listing, again without Outside/.
    EXPECT_EQ(source.List("deep/up"), (Names{"Levels/", "deep/"}))
        << "a listing through a link inside still works; only its entries that loop are left out";
}

TEST(FolderSource, RefusesFilesOverTheSizeLimitWithTheirSize) {
    TempFolder temp;
    // Exactly at the limit, so the check must be "greater than", not "at least".
    Write(temp / "limit.json", std::string(kMaxContentFileBytes, ' '));
    {
        // 200 MB without the disk space: a file with a hole.
        std::ofstream(temp / "huge.json") << "[";
        // The stream above was a temporary and is closed by now, so its "[" is written before the
        // file grows. 200u << 20 is 209715200 bytes, the figure the refusal must quote.
        fs::resize_file(temp / "huge.json", 200u << 20);
    }
    FolderSource source(temp.Path().string());
    EXPECT_EQ(source.Read("limit.json")->size(), kMaxContentFileBytes)
        << "the limit itself is fine";
    const FileRead huge = source.Fetch("huge.json");
    EXPECT_EQ(huge.bytes, std::nullopt);
    EXPECT_EQ(huge.refusal,
              "is 200.0 MB (209715200 bytes); a content file may be at most 4 MB (4194304 bytes)");
    // Size plays no part in listing: the oversized file is still named, and only fetching it tells
    // why it is refused.
    EXPECT_EQ(source.List(""), (std::vector<std::string>{"huge.json", "limit.json"}));
}

}  // namespace

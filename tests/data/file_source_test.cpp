// Content paths and the in-memory file source.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/data/file_source.h"

namespace {

using engine::data::CheckContentFolder;
using engine::data::CheckContentPath;
using engine::data::MemoryFileSource;

// Each row pairs a path with the exact text CheckContentPath must return. The message is compared
// whole, so rewording it in the checker means changing the rows here too.
TEST(ContentPath, AllowsRelativePathsAndRefusesTheRestWithTheReason) {
    struct Case {
        std::string path;
        std::string error;  // empty: allowed
        const char* why;
    };
    // The NUL row passes its length, 3, because a std::string built from the bare literal would
    // end at the NUL and the row would test just "a".
    const Case cases[] = {
        {"scenes/game.json", "", "a file in a folder"},
        {"build.json", "", "a file at the top"},
        {"Levels/10.json", "", "digits"},
        {"a b/c-d_e.json", "", "spaces and punctuation"},
        {"...", "", "three dots is a name"},
        {"..a/b", "", "a name beginning with two dots"},
        {"", "content path \"\" is empty", "nothing"},
        {"/etc/passwd", "content path \"/etc/passwd\" is absolute", "absolute"},
        {"C:/game/x.json", "content path \"C:/game/x.json\" is absolute", "a Windows drive"},
        {"../secret.json", "content path \"../secret.json\" climbs out of the content folder",
         "climbs out"},
        {"a/../../b", "content path \"a/../../b\" climbs out of the content folder",
         "climbs out further down"},
        {"a/..", "content path \"a/..\" climbs out of the content folder", "ends climbing"},
        {"a/../b", "content path \"a/../b\" climbs out of the content folder",
         "any \"..\" part: a file has one name only"},
        {"./a", "content path \"./a\" has a \".\" part", "a \".\" part"},
        {"a//b", "content path \"a//b\" has an empty part", "an empty part"},
        {"a/", "content path \"a/\" has an empty part", "a trailing slash on a file"},
        {"a\\b", "content path \"a\\b\" contains a backslash (use '/' between folders)",
         "a backslash"},
        {std::string("a\0b", 3), "content path \"a\\x00b\" contains a NUL byte",
         "a NUL byte, spelled out"},
    };
    for (const Case& c : cases) {
        // All rows run through the same assertions, so the trace is what tells which row failed.
        SCOPED_TRACE(c.why);
        engine::Result<void> r = CheckContentPath(c.path);
        if (c.error.empty()) {
            EXPECT_TRUE(r.ok()) << r.error();
        } else {
            // ASSERT rather than EXPECT, because error() on the next line is meant for a failed
            // result; the first wrongly accepted path ends the test.
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

// CheckContentFolder hands back the folder with one trailing slash dropped, so "Levels/" and
// "Levels" both give "Levels". Only one is forgiven: "a//" still has an empty part. The empty
// string is accepted here, while CheckContentPath refuses it.
TEST(ContentPath, FoldersMayEndWithASlash) {
    // For a refused folder only the error is compared; its result stays empty and is not looked
    // at.
    struct Case {
        std::string folder, result, error;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Levels", "Levels", ""},
        {"Levels/", "Levels", ""},
        {"a/b/", "a/b", ""},
        {"/", "", "content path \"/\" is absolute"},
        {"../x/", "", "content path \"../x/\" climbs out of the content folder"},
        {"a//", "", "content path \"a//\" has an empty part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        engine::Result<std::string> r = CheckContentFolder(c.folder);
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(r.value(), c.result);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(MemoryFileSource, ReadsFilesAndRefusesBadPathsEvenWhenStored) {
    MemoryFileSource files{{"data/a.json", "A"}, {"../outside.json", "secret"}};
    EXPECT_EQ(files.Read("data/a.json"), "A");
    EXPECT_EQ(files.Read("data/b.json"), std::nullopt);
    // This path was handed to the source above, yet reading it gives the same nullopt as a missing
    // file, so a caller gets no content from outside the folder.
    EXPECT_EQ(files.Read("../outside.json"), std::nullopt);
    files.Remove("data/a.json");
    EXPECT_EQ(files.Read("data/a.json"), std::nullopt);
}

TEST(MemoryFileSource, ListsFilesAndFoldersDirectlyInAFolder) {
    // "Levelsx" begins with "Levels", so a listing that matched the bare prefix without the slash
    // would mix the two folders. "Levels/deep/x.json" must show up in "Levels" only as "deep/".
    MemoryFileSource files{{"build.json", ""},     {"Levels/2.json", ""},
                           {"Levels/10.json", ""}, {"Levels/deep/x.json", ""},
                           {"Levelsx/y.json", ""}, {"scenes/game.json", ""}};
    // ElementsAre also fixes the order, which is by character and not by number: "10.json" comes
    // before "2.json", and capitals before small letters.
    EXPECT_THAT(files.List(""),
                ::testing::ElementsAre("Levels/", "Levelsx/", "build.json", "scenes/"));
    EXPECT_THAT(files.List("Levels"), ::testing::ElementsAre("10.json", "2.json", "deep/"));
    EXPECT_EQ(files.List("Levels/"), files.List("Levels"));
    EXPECT_THAT(files.List("Levels/deep"), ::testing::ElementsAre("x.json"));
    // A missing folder and a refused one both give an empty list, so List alone does not tell them
    // apart.
    EXPECT_THAT(files.List("missing"), ::testing::IsEmpty());
    EXPECT_THAT(files.List("../Levels"), ::testing::IsEmpty());
}

}  // namespace

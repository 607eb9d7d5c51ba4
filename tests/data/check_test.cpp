// The content check: every file of a folder loaded, every problem listed, the caller's own
// checks run on the loaded content, and no game code run meanwhile.

#include "engine/data/check.h"
#include "data_fixture.h"
#include "tests/support/tiny_font.h"

namespace data_test {
namespace {

using engine::data::CheckContent;
using engine::data::ContentChecks;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A small game's content: two scenes, templates, data assets, levels and a font.
MemoryFileSource GoodContent() {
    // The tests below lean on these details: the "Levels" object has value 2, and just
    // Levels/1.json and Levels/2.json exist. templates/Unused.json is in no scene and README.md is
    // not JSON, yet neither may count as a problem. Each call builds a new source, so a test can
    // replace files with Add without touching another test.
    return MemoryFileSource{
        {"build.json", R"({"scenes": ["scenes/title", "scenes/game"]})"},
        {"scenes/title.json", R"({"objects": [{"name": "Title", "components": [{"type": "Recorder",
            "onPing": [{"target": "Title", "operation": "Recorder.Say", "argument": "go"}]}]}]})"},
        {"scenes/game.json", R"({"objects": [
            {"name": "Levels", "components": [{"type": "Recorder", "value": 2, "settings": {"asset": "data/S"}}]},
            {"template": "templates/Dog", "name": "Dog"}]})"},
        {"templates/Dog.json", R"({"components": [{"type": "Recorder", "target": "Dog/Tail"}],
                                   "children": [{"name": "Tail"}, {"template": "templates/Bone"}]})"},
        {"templates/Bone.json", R"({"components": [{"type": "Marker"}]})"},
        {"templates/Unused.json", R"({"name": "Unused"})"},
        {"data/S.json", R"({"type": "Settings", "prefab": {"template": "templates/Bone"}})"},
        {"Levels/1.json", R"({"type": "Settings", "title": "one"})"},
        {"Levels/2.json", R"({"type": "Settings", "title": "two"})"},
        {"fonts/Tiny.ttf", tests::TinyFont()},
        {"README.md", "not json"},
    };
}

// The game's own check: the "Levels" object's value is the level count, and every level
// from 1 to it must exist.
ContentChecks LevelChecks(int* seenCount) {
    // The two callbacks share the int behind `seenCount`: the scene callback writes it and the end
    // callback reads it. Both hold only the pointer, so the caller's int must outlive the
    // CheckContent call.
    ContentChecks checks;
    checks.scene = [seenCount](Content&, int index, const std::vector<GameObject*>& roots,
                               std::vector<std::string>&) {
        for (GameObject* root : roots) {
            const auto* levels = root->GetComponent<Recorder>();
            // Index 1 is the second entry of build.json, scenes/game. If no root matches, the
            // count keeps the value the caller gave it, and with 0 the loop in `end` asks for no
            // level.
            if (index == 1 && root->name() == "Levels" && levels) *seenCount = levels->value;
        }
    };
    checks.end = [seenCount](Content& content, std::vector<std::string>& errors) {
        // Relies on the scene callback having run first. With a count of 3 and files for 1 and 2,
        // only n = 3 fails and gives "Level 3 of 3 is missing".
        for (int n = 1; n <= *seenCount; ++n) {
            if (!content.Find<Settings>("Levels/" + std::to_string(n))) {
                errors.push_back("Level " + std::to_string(n) + " of " +
                                 std::to_string(*seenCount) + " is missing (content/Levels/" +
                                 std::to_string(n) + ".json)");
            }
        }
    };
    return checks;
}

class Check : public ::testing::Test {
protected:
    Check() {
        RegisterTestTypes();
        JournalSink() = &journal;
    }
    // The sink points at a member, so it is cleared here: the destructor body runs before
    // `journal` is destroyed, and nothing can write to it afterwards.
    ~Check() override { JournalSink() = nullptr; }
    std::vector<std::string> journal;
};

TEST_F(Check, AGoodFolderHasNoProblemsAndRunsNothing) {
    MemoryFileSource files = GoodContent();
    int levelCount = 0;
    // The callbacks add no entry either, because both levels up to the count of 2 exist.
    EXPECT_THAT(CheckContent(files, LevelChecks(&levelCount)), IsEmpty());
    EXPECT_EQ(levelCount, 2) << "the scene check saw the built scene";
    EXPECT_THAT(journal, IsEmpty()) << "no component of the checked content ran";
}

TEST_F(Check, ListsTheProblemsOfEveryFileIncludingThoseNoSceneUses) {
    MemoryFileSource files = GoodContent();
    // Replaces the good scene. The value 3 asks for a level that has no file, and "data/Gone"
    // names an asset that has none, so this one file leads to two entries: one from loading it and
    // one from the end check.
    files.Add("scenes/game.json", R"({"objects": [
        {"name": "Levels", "components": [{"type": "Recorder", "value": 3, "settings": {"asset": "data/Gone"}}]},
        {"template": "templates/Dog", "name": "Dog"}]})");
    files.Add("templates/Unused.json",
              R"({"name": "Unused", "components": [{"type": "Recorder", "vlaue": 1}]})");
    files.Add("data/Broken.json", R"({"type": "Settings", "speed": "fast"})");
    files.Add("data/NotJson.json", "{");
    files.Add(
        "scenes/unlisted.json",
        R"({"objects": [{"name": "u", "components": [{"type": "Recorder", "target": "x"}]}]})");
    int levelCount = 0;
    // ElementsAre also fixes the order: first the listed scene, then the remaining files in path
    // order (data, scenes, templates), and last what the `end` callback adds. The misspelt "vlaue"
    // counts as a problem here like the wrong values do.
    EXPECT_THAT(
        CheckContent(files, LevelChecks(&levelCount)),
        ElementsAre(
            "content/scenes/game.json: /objects/0/components/0/settings: no asset \"data/Gone\" "
            "(content/data/Gone.json does not exist)",
            "content/data/Broken.json: /speed: expected a number, got \"fast\"",
            "content/data/NotJson.json: parse error at line 1, column 2: syntax error while "
            "parsing object key - "
            "unexpected end of input; expected string literal",
            "content/scenes/unlisted.json: /objects/0/components/0/target: no object \"x\" in this "
            "file",
            "content/templates/Unused.json: /components/0/vlaue: unknown field \"vlaue\" of "
            "Recorder",
            "Level 3 of 3 is missing (content/Levels/3.json)"));
}

TEST_F(Check, EachProblemIsListedOnceWhereverItIsMet) {
    MemoryFileSource files = GoodContent();
    files.Add("build.json", R"({"scenes": ["scenes/title", "scenes/game", "scenes/broken"]})");
    // The text is 13 characters long, so the parser runs out of input at column 14, the column in
    // the expected message.
    files.Add("scenes/broken.json", "{\"objects\": [");
    files.Add("templates/Bone.json",
              R"({"components": [{"type": "Marker", "size": 2}]})");  // used twice
    files.Add("data/S.json", R"({"type": "Setings"})");               // referenced by a scene
    // The bad type in data/S.json gives two entries, since they say different things: the file's
    // own error, and the scene's field that is left without its asset. templates/Bone.json is
    // reached through templates/Dog and is also a file of the folder, yet it has one entry.
    EXPECT_THAT(
        CheckContent(files),
        ElementsAre(
            "content/scenes/broken.json: parse error at line 1, column 14: syntax error while "
            "parsing value - unexpected end of input; expected '[', '{', or a literal",
            "content/data/S.json: /type: unknown asset type \"Setings\"",
            "content/scenes/game.json: /objects/0/components/0/settings: asset \"data/S\" could "
            "not be loaded (see content/data/S.json)",
            "content/templates/Bone.json: /components/0/size: unknown field \"size\" of Marker"));
}

TEST_F(Check, FontsTheUiCannotUseAreProblems) {
    MemoryFileSource files = GoodContent();
    const std::string font = tests::TinyFont();
    files.Add("fonts/Cut.ttf", font.substr(0, font.size() / 2));
    files.Add("fonts/Text.otf", "not a font at all");
    // One byte over the limit: 4 MB is 4194304 bytes, so the message gives 4194305. The size is
    // what gets reported, not that the zeros are no font.
    files.Add("fonts/Huge.ttf", std::string(engine::data::kMaxContentFileBytes + 1, '\0'));
    files.Add("fonts/notes.txt", "skipped");
    // The .ttf and .otf files are tried as fonts, while notes.txt is passed over without a
    // message. fonts/Tiny.ttf is still in the folder and must stay out of the list.
    EXPECT_THAT(
        CheckContent(files),
        ElementsAre("content/fonts/Cut.ttf: the font cannot be used: the 'glyf' table "
                    "runs past the end of the file",
                    "content/fonts/Huge.ttf is 4.0 MB (4194305 bytes); a content file may "
                    "be at most 4 MB (4194304 bytes)",
                    "content/fonts/Text.otf: the font cannot be used: not a TrueType font"));
}

TEST_F(Check, AFolderWithoutASceneListSaysSo) {
    MemoryFileSource empty;
    // The missing scene list is the one problem of an empty folder.
    EXPECT_THAT(CheckContent(empty), ElementsAre("content/build.json: no such file"));
}

}  // namespace
}  // namespace data_test

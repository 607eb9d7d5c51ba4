// The game's own content checks: the level manager's levelCount against the Level assets the
// folder holds, and the catalogue of levels and their templates.

#include "game/content_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "designer_data.h"

namespace game_test {
namespace {

using ::testing::ElementsAreArray;

class LevelCountCheck : public DesignerDataTest {
protected:
    // A game scene whose level manager counts `count` levels in "Levels", and the Level
    // assets of the given numbers (a Level needs no template to be one).
    std::vector<std::string> Check(const std::string& count,
                                   std::initializer_list<const char*> levels,
                                   const std::string& folder = "Levels") {
        files->Add("build.json", R"({"scenes": ["scenes/game"]})");
        files->Add("scenes/game.json", R"({"objects": [{"name": "LevelManager", "components": [
            {"type": "LevelManager", "levelFolderPath": ")" +
                                           folder + R"(", "levelCount": )" + count + "}]}]}");
        for (const char* n : levels) {
            files->Add(std::string("Levels/") + n + ".json", R"({"type": "Level"})");
        }
        return engine::data::CheckContent(*files, GameContentChecks());
    }
};

TEST_F(LevelCountCheck, EachRunOfMissingNumbersIsOneMessage) {
    const std::string counts12 = "the level manager counts 12 levels, but there ";
    const std::string countsMax = "the level manager counts 2147483647 levels, but there ";
    struct Case {
        const char* why;
        std::string count;
        std::initializer_list<const char*> levels;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"every level there", "3", {"1", "2", "3"}, {}},
        {"more levels than counted: the extra one is never played",
         "2",
         {"1", "2", "3"},
         {"content/Levels/3.json: Level 3 is never played: the level manager of "
          "content/scenes/game.json counts 2 levels (raise its levelCount)"}},
        {"no count, no levels", "0", {}, {}},
        {"one missing in the middle, a run at the end",
         "12",
         {"1", "2", "4", "5", "6", "7"},
         {"content/Levels/3.json: " + counts12 + "is no Level 3",
          "content/Levels/8.json to content/Levels/12.json: " + counts12 +
              "are no Levels 8 to 12"}},
        {"names that are not the level's number count for nothing",
         "12",
         {"01", "2x", "+3", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"content/Levels/12.json: " + counts12 + "is no Level 12"}},
        {"two billion levels: one message, not one per level",
         "2147483647",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {"content/Levels/13.json to content/Levels/2147483647.json: " + countsMax +
          "are no Levels 13 to 2147483647"}},
        {"none at all",
         "2147483647",
         {},
         {"content/Levels/1.json to content/Levels/2147483647.json: " + countsMax +
          "are no Levels 1 to 2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        files = std::make_shared<engine::data::MemoryFileSource>();
        EXPECT_THAT(Check(c.count, c.levels), ElementsAreArray(c.errors));
    }
}

TEST_F(LevelCountCheck, AFolderPathWithATrailingSlashFindsNoLevel) {
    // The manager appends its own "/": "Levels/" would look for "Levels//1".
    EXPECT_THAT(Check("2", {"1", "2"}, "Levels/"),
                ElementsAreArray({"content/Levels//1.json to content/Levels//2.json: the level "
                                  "manager counts 2 levels, but there are no Levels 1 to 2"}));
}

using ::testing::HasSubstr;

// Level files and level templates that do not match up: each mismatch is one error, and a
// level file that cannot be read is reported once, as what it is.
TEST_F(LevelCountCheck, TheCatalogueOfLevelsAndTheirTemplatesMatches) {
    const std::string level =
        R"({"type": "Level", "levelTemplate": {"template": "templates/levels/)";
    const std::string track = R"({"name": "Track"})";
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> files;  // besides the game scene
        std::vector<std::string> errors;                         // a part of each, in order
    };
    const Case cases[] = {
        {"two levels, two templates",
         {{"Levels/1.json", level + R"(A"}})"},
          {"Levels/2.json", level + R"(B"}})"},
          {"templates/levels/A.json", track},
          {"templates/levels/B.json", track}},
         {}},
        {"a level template that no Level names",
         {{"Levels/1.json", level + R"(A"}})"},
          {"Levels/2.json", level + R"(A"}})"},
          {"templates/levels/A.json", track},
          {"templates/levels/B.json", track},
          {"templates/other/C.json", track}},
         {"content/templates/levels/B.json: a level template that no Level names"}},
        {"a Level whose template is missing",
         {{"Levels/1.json", level + R"(A"}})"},
          {"Levels/2.json", level + R"(Gone"}})"},
          {"templates/levels/A.json", track}},
         {"content/Levels/2.json: /levelTemplate: no template \"templates/levels/Gone\""}},
        {"a level file that is not JSON: one problem, not also a missing level",
         {{"Levels/1.json", level + R"(A"}})"},
          {"Levels/2.json", R"({"type": "Level", )"},
          {"templates/levels/A.json", track},
          {"templates/levels/B.json", track}},
         {"content/Levels/2.json: parse error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        files = std::make_shared<engine::data::MemoryFileSource>();
        for (const auto& [path, text] : c.files) files->Add(path, text);
        // The templates here are stand-ins, not levels: what the level grammar says of them
        // (tests/game/level_grammar_test.cpp) is left out.
        std::vector<std::string> errors;
        for (const std::string& e : Check("2", {})) {
            bool grammar = false;
            for (const char* rule : {"finish", "track", "spacing", "ghost", "hand", "tunnel",
                                     "inside", "lane", "bones", "first", "reach"}) {
                grammar = grammar || e.find(std::string(": ") + rule + ": ") != std::string::npos;
            }
            if (!grammar) errors.push_back(e);
        }
        ASSERT_EQ(errors.size(), c.errors.size()) << ::testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_THAT(errors[i], HasSubstr(c.errors[i]));
    }
}

}  // namespace
}  // namespace game_test

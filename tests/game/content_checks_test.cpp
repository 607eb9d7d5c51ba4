// The game's own content checks: the level manager's levelCount against the Level assets the
// folder holds.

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
    std::vector<std::string> Check(const std::string& count, std::initializer_list<const char*> levels,
                                   const std::string& folder = "Levels") {
        files->Add("build.json", R"({"scenes": ["scenes/game"]})");
        files->Add("scenes/game.json", R"({"objects": [{"name": "LevelManager", "components": [
            {"type": "LevelManager", "levelFolderPath": ")" + folder + R"(", "levelCount": )" +
                                           count + "}]}]}");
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
        {"more levels than counted", "2", {"1", "2", "3"}, {}},
        {"no count, no levels", "0", {}, {}},
        {"one missing in the middle, a run at the end", "12", {"1", "2", "4", "5", "6", "7"},
         {"content/Levels/3.json: " + counts12 + "is no Level 3",
          "content/Levels/8.json to content/Levels/12.json: " + counts12 + "are no Levels 8 to 12"}},
        {"names that are not the level's number count for nothing", "12",
         {"01", "2x", "+3", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
         {"content/Levels/12.json: " + counts12 + "is no Level 12"}},
        {"two billion levels: one message, not one per level", "2147483647",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
         {"content/Levels/13.json to content/Levels/2147483647.json: " + countsMax +
          "are no Levels 13 to 2147483647"}},
        {"none at all", "2147483647", {},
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

}  // namespace
}  // namespace game_test

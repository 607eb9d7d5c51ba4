// The level grammar: a small sound level passes every rule; each broken copy of it is caught
// by the rule made for its fault (the old grammar's cases, then the two fairness rules); and
// the content check reports the findings with their file and JSON pointer, the fairness ones
// as warnings while they do not fail the check.

#include "game/level_grammar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "designer_data.h"
#include "game/content_checks.h"

namespace game_test {
namespace {

using json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The pieces whose shipped files the fixture loads into its file store. A piece used in a new case
// must be listed here too, or the store will not hold its template.
const char* const kTemplates[] = {"templates/Dog",
                                  "templates/Finish",
                                  "templates/Bone",
                                  "templates/Ball",
                                  "templates/Hydrant",
                                  "templates/Pipe",
                                  "templates/Poop",
                                  "templates/hands/HandRight",
                                  "templates/hands/HandLeft",
                                  "templates/hands/HandPet",
                                  "templates/tunnel/Entry",
                                  "templates/tunnel/Tunnel",
                                  "templates/tunnel/OuterRing",
                                  "templates/tunnel/TunnelExit",
                                  "templates/tunnel/TunnelWallLeft",
                                  "templates/tunnel/TunnelWallRight",
                                  "templates/tunnel/SideWallLeft",
                                  "templates/tunnel/SideWallRight",
                                  "templates/track/Road"};

// A file that cannot be opened gives an empty string, not an error, so a wrong path shows up only
// later, when the template is used.
std::string ReadShipped(const std::string& path) {
    std::ifstream in(std::string(DOGRUN_CONTENT_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name is the last part of the template path: "templates/tunnel/Entry" gives "Entry". A ball
// sits at y 1, every other piece at y 0.
json Piece(const std::string& tpl, double x, double z, json more = json::object()) {
    json o = {{"template", tpl},
              {"name", tpl.substr(tpl.rfind('/') + 1)},
              {"position", {x, tpl == "templates/Ball" ? 1 : 0, z}}};
    // Applied last, so a key in `more` also replaces a default of the same name.
    for (auto& [k, v] : more.items()) o[k] = v;
    return o;
}

// A small sound level: bones, more bones, a gate, bones, a hand, a tunnel with a left exit, a
// dropping, the finish. Its first hazard (the gate) comes over 5 s into the run.
json Fixture() {
    // Five bones, 2.5 apart, over 10 units. The z values are local: in a section at 12 they lie at
    // 12 to 22.
    auto line = [](double x) {
        json bones = json::array();
        for (double z : {0.0, 2.5, 5.0, 7.5, 10.0}) bones.push_back(Piece("templates/Bone", x, z));
        return bones;
    };
    // Section positions are along the whole track, piece positions are local to their section. So
    // the bones lie at z 12 to 22, 32 to 42 and 64 to 74, the gate at 54, the hand at 87, the
    // tunnel from 102 to 117 and the dropping at 128. The cases below reach pieces by index, so
    // their order must stay: in the tunnel, 3 is the second Tunnel, 4 the wall trigger and 5 the
    // side wall.
    const json sections[] = {
        {{"name", "Bones"}, {"position", {0, 0, 12}}, {"children", line(0)}},
        {{"name", "Bones 1b"}, {"position", {0, 0, 32}}, {"children", line(0)}},
        {{"name", "Gate"},
         {"position", {0, 0, 54}},
         {"children", {Piece("templates/Hydrant", -2, 0), Piece("templates/Ball", 2.5, 0)}}},
        {{"name", "Bones 2"}, {"position", {0, 0, 64}}, {"children", line(-2.8)}},
        {{"name", "Hand"},
         {"position", {0, 0, 87}},
         {"children", {Piece("templates/hands/HandRight", 0, 0)}}},
        {{"name", "Tunnel"},
         {"position", {0, 0, 102}},
         {"children",
          {Piece("templates/tunnel/Entry", 0, 0), Piece("templates/tunnel/Tunnel", 0, 2),
           Piece("templates/tunnel/OuterRing", 0, 3), Piece("templates/tunnel/Tunnel", 0, 4),
           Piece("templates/tunnel/TunnelWallLeft", 0, 6),
           Piece("templates/tunnel/SideWallRight", -1.5, 10, {{"scale", {1, 1, 8}}}),
           Piece("templates/tunnel/TunnelExit", 0, 15)}}},
        {{"name", "Droppings"},
         {"position", {0, 0, 128}},
         {"children", {Piece("templates/Poop", 2, 0)}}},
    };
    json children = json::array();
    // Track goes in first and takes index 0, which makes Bones 1 and Gate 3 in the JSON pointers
    // that the tests below expect.
    children.push_back(
        {{"name", "Track"},
         {"children", {Piece("templates/track/Road", 0, -20, {{"scale", {1, 1, 202}}})}}});
    for (const json& s : sections) children.push_back(s);
    // The finish marker has to be the last child; the first broken case swaps it with the section
    // before it.
    children.push_back({{"name", "Finish"}, {"position", {0, 0, 142}}});
    return {{"name", "Fixture"}, {"children", children}};
}

// Returns a reference into the level, so callers edit it in place. An unknown name fails the test
// but still returns something valid, the level itself, so the test can run on to its end.
json& Section(json& level, const std::string& name) {
    for (json& c : level["children"]) {
        if (c["name"] == name) return c;
    }
    ADD_FAILURE() << "no section " << name;
    return level;
}
// On a section without children, such as Finish, the lookup adds a null entry, which a push_back
// then turns into an array.
json& Kids(json& level, const std::string& name) {
    return Section(level, name)["children"];
}
// Only the section's z changes; its pieces move along, since their positions are local to it.
void Move(json& level, const std::string& name, double z) {
    Section(level, name)["position"][2] = z;
}

// Holds the shipped piece templates and two made-up towers in a file store. A test builds a level
// with Fixture(), changes it, and hands it to Check().
class LevelGrammarTest : public DesignerDataTest {
protected:
    LevelGrammarTest() {
        for (const char* t : kTemplates)
            files->Add(std::string(t) + ".json", ReadShipped(std::string(t) + ".json"));
        // Level towers: one short of confetti, one taller than the fixture's bones can climb.
        auto tower = [](int steps, int bursts) {
            // The smallest tower the cases need: one child list for the steps and one for the
            // confetti, holding nothing but names.
            json t = {{"name", "Tower"},
                      {"children",
                       {{{"name", "Steps"}, {"children", json::array()}},
                        {{"name", "Confetti"}, {"children", json::array()}}}}};
            for (int i = 0; i < steps; ++i)
                t["children"][0]["children"].push_back({{"name", "Point " + std::to_string(i)}});
            for (int i = 0; i < bursts; ++i)
                t["children"][1]["children"].push_back(
                    {{"name", "Confetti " + std::to_string(i + 1)}});
            return t.dump();
        };
        files->Add("templates/towers/Short.json", tower(5, 1));
        // The fixture lays 15 bones in all, far fewer than these 40 steps.
        files->Add("templates/towers/Tall.json", tower(40, 39));
    }
    // Every call writes to the same path, so the loop over the broken cases relies on a later Add
    // replacing the earlier text. The level is then named without ".json", as templates refer to
    // each other.
    std::vector<LevelFinding> Check(const json& level) {
        files->Add("templates/levels/Fixture.json", level.dump());
        return CheckLevelTemplate(*files, "templates/levels/Fixture");
    }
    // Puts each finding on its own line, for the message of a failed check.
    static std::string Rules(const std::vector<LevelFinding>& found) {
        std::string out;
        for (const LevelFinding& f : found) out += "\n  " + f.message;
        return out;
    }
};

// The control for the cases below: with no findings here, whatever a broken copy reports comes
// from its one change.
TEST_F(LevelGrammarTest, TheSoundFixtureFollowsEveryRule) {
    const std::vector<LevelFinding> found = Check(Fixture());
    EXPECT_TRUE(found.empty()) << Rules(found);
}

TEST_F(LevelGrammarTest, EachBrokenFixtureIsCaughtByItsRule) {
    struct Case {
        const char* rule;
        const char* why;
        std::function<void(json&)> change;
    };
    // Added pieces use local positions: a Poop at z 20 in Droppings lies at 128 + 20 = 148, past
    // the finish at 142. Bones 2 moved to 58 starts only 4 after the gate, and the finish at 162
    // leaves 34 empty units behind the dropping.
    const Case cases[] = {
        {"finish", "the marker is not the last child",
         [](json& l) {
             auto& c = l["children"];
             std::swap(c[c.size() - 1], c[c.size() - 2]);
         }},
        {"finish", "a piece past the finish",
         [](json& l) { Kids(l, "Droppings").push_back(Piece("templates/Poop", 0, 20)); }},
        {"track", "a road that stops short of the finish tower",
         [](json& l) {
             // Cuts the road's z scale from 202 to 170 and leaves its start at -20.
             Section(l, "Track")["children"][0]["scale"] = {1, 1, 170};
         }},
        {"spacing", "a section too soon after the last", [](json& l) { Move(l, "Bones 2", 58); }},
        {"spacing", "a long empty stretch",
         [](json& l) { Section(l, "Finish")["position"][2] = 162; }},
        {"ghost", "a hand too soon after a gate", [](json& l) { Move(l, "Gate", 72); }},
        {"ghost", "the finish too soon after an obstacle",
         [](json& l) { Kids(l, "Droppings").push_back(Piece("templates/Pipe", -2, 0)); }},
        {"hand", "a Right hand mirrored onto the right side",
         [](json& l) {
             Kids(l, "Hand")[0]["scale"] = {-1, 1, 1};
         }},
        {"hand", "a hand off the centre line, its volume short of the track",
         [](json& l) {
             Kids(l, "Hand")[0]["position"] = {3, 0, 0};
         }},
        {"hand", "a dropping in the lane the hand holds the dog in",
         [](json& l) { Kids(l, "Bones 2").push_back(Piece("templates/Poop", -3.2, 10)); }},
        {"hand",
         "a dropping in the hold lane just after the hand, reached while the long dog is held",
         [](json& l) { Kids(l, "Hand").push_back(Piece("templates/Poop", -3.2, 8)); }},
        {"tunnel", "the exit before the wall trigger",
         [](json& l) {
             // The exit is the tunnel's last piece. At local z 5 it comes before the wall trigger
             // at 6.
             Kids(l, "Tunnel").back()["position"] = {0, 0, 5};
         }},
        {"tunnel", "no wall trigger", [](json& l) { Kids(l, "Tunnel").erase(4); }},
        {"tunnel", "the side wall on the far side of a left exit",
         [](json& l) {
             // The sound tunnel has this wall at x -1.5; only the sign of x changes.
             Kids(l, "Tunnel")[5]["position"] = {1.5, 0, 10};
         }},
        {"tunnel", "a side wall of the other kind",
         [](json& l) { Kids(l, "Tunnel")[5]["template"] = "templates/tunnel/SideWallLeft"; }},
        {"tunnel", "a tunnel piece off the mouth's line",
         [](json& l) {
             Kids(l, "Tunnel")[3]["position"] = {1, 0, 4};
         }},
        {"tunnel", "a dropping in the lane the mouth snaps the dog into",
         [](json& l) { Kids(l, "Hand").push_back(Piece("templates/Poop", 0, 3)); }},
        {"inside", "a ball half off the road",
         [](json& l) {
             // The ball reaches 0.97 to each side, so at x 4.5 its edge is at 5.47, outside the
             // track's 5.
             Kids(l, "Gate")[1]["position"] = {4.5, 1, 0};
         }},
        {"inside", "a turned hydrant",
         [](json& l) {
             Kids(l, "Gate")[0]["rotation"] = {{"euler", {0, 90, 0}}};
         }},
        {"lane", "a gate that closes the track",
         [](json& l) {
             // Together with the hydrant at -2 and the ball at 2.5 already there, these make one
             // row of five at x -4.2, -2, 0.5, 2.5 and 4.4, with no gap left to pass.
             for (json p : {Piece("templates/Hydrant", -4.2, 0), Piece("templates/Pipe", 0.5, 0),
                            Piece("templates/Hydrant", 4.4, 0)}) {
                 Kids(l, "Gate").push_back(p);
             }
         }},
        {"bones", "too few bones for the tower",
         [](json& l) {
             // The first two lines keep only their ends: 9 bones for a tower of 10.
             for (const char* name : {"Bones", "Bones 1b"}) {
                 json& line = Kids(l, name);
                 // The two ends are copied into a new array before the old one is replaced, so
                 // reading them through the same reference works. That leaves 2 + 2 + 5 = 9 bones.
                 line = json::array({line.front(), line.back()});
             }
         }},
        {"bones", "too few bones for the level's own tower",
         [](json& l) {
             // A tower placed in the level itself is the one the bones are counted against: 15
             // bones for 40 steps.
             Kids(l, "Track").push_back({{"template", "templates/towers/Tall"}, {"name", "Tower"}});
         }},
        {"tower", "a level's tower short of confetti",
         [](json& l) {
             Kids(l, "Track")
                 .push_back({{"template", "templates/towers/Short"}, {"name", "Tower"}});
         }},
        // The fairness rules.
        {"first", "a hydrant 2.9 s into the run",
         [](json& l) { Kids(l, "Bones").push_back(Piece("templates/Hydrant", 3.5, 18)); }},
        {"reach", "a slalom whose second gap is across the track, 3 units after the first",
         [](json& l) {
             json& gate = Kids(l, "Gate");
             // Drops the sound gate's pieces, so the rows below are the only obstacles here.
             gate = json::array();
             // First row: open only at the right (x 3 to 5).
             for (json p : {Piece("templates/Pipe", -3.5, -3), Piece("templates/Pipe", -0.5, -3),
                            Piece("templates/Pipe", 1.5, -3)}) {
                 // A pipe is 3 wide, so pipes at -3.5, -0.5 and 1.5 cover x -5 to 3. The row lies
                 // at z 54 - 3 = 51.
                 gate.push_back(p);
             }
             // Then: open only at the left (x -5 to -2).
             for (json p : {Piece("templates/Pipe", -0.5, 0), Piece("templates/Pipe", 2.5, 0),
                            Piece("templates/Hydrant", 4.4, 0)}) {
                 // The two pipes cover x -2 to 4 and the hydrant closes the rest on the right.
                 // From the first gap the dog would have to cross at least 5 units sideways within
                 // 3 units of track.
                 gate.push_back(p);
             }
         }},
        {"reach", "a dropping in the one gap of a row of pipes",
         [](json& l) {
             json& gate = Kids(l, "Gate");
             gate = json::array();
             // The pipes cover x -5 to 4. The dropping at 4.5 sits in the middle of the one unit
             // left open.
             for (json p : {Piece("templates/Pipe", -3.5, 0), Piece("templates/Pipe", -0.5, 0),
                            Piece("templates/Pipe", 2.5, 0), Piece("templates/Poop", 4.5, 0)}) {
                 gate.push_back(p);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy for each case, so no change carries over into the next.
        json level = Fixture();
        c.change(level);
        const std::vector<LevelFinding> found = Check(level);
        bool caught = false;
        // Other rules may report the same change too; the case only asks that its own rule is
        // among them.
        for (const LevelFinding& f : found) caught = caught || f.rule == c.rule;
        EXPECT_TRUE(caught) << "rule " << c.rule << " did not catch it; found:" << Rules(found);
    }
}

// Checks the whole message, so a change to its wording or number format fails here. The z is the
// piece's place on the track, the gate's 54 plus the ball's 0, not its local position.
TEST_F(LevelGrammarTest, AFindingNamesTheFileAndThePieceAtFault) {
    json level = Fixture();
    Kids(level, "Gate")[1]["position"] = {4.5, 1, 0};
    const std::vector<LevelFinding> found = Check(level);
    // Stops the test on any other count, since the next check reads the first finding.
    ASSERT_EQ(found.size(), 1u) << Rules(found);
    EXPECT_EQ(found[0].message,
              "content/templates/levels/Fixture.json: /children/3/children/1: inside: Ball at z 54 "
              "reaches outside the track (x 3.53 to 5.47)");
}

// The content check runs the grammar on every level a Level asset names: the old rules and,
// with kFairnessRulesFailTheCheck on (as shipped), the fairness rules are errors.
TEST_F(LevelGrammarTest, TheContentCheckReportsTheLevelsOfTheLevelManagersFolder) {
    json level = Fixture();
    Kids(level, "Gate")[0]["rotation"] = {{"euler", {0, 90, 0}}};         // inside
    Kids(level, "Bones").push_back(Piece("templates/Hydrant", 3.5, 18));  // first
    // These files form a chain, each naming the next: the build lists the scene, its LevelManager
    // names the folder Levels with one level, and Levels/1.json names the fixture's template.
    files->Add("build.json", R"({"scenes": ["scenes/game"]})");
    files->Add("scenes/game.json", R"({"objects": [{"name": "LevelManager", "components": [
        {"type": "LevelManager", "levelFolderPath": "Levels", "levelCount": 1}]}]})");
    files->Add("Levels/1.json",
               R"({"type": "Level", "levelTemplate": {"template": "templates/levels/Fixture"}})");
    // Added directly instead of through Check(), because here the content check has to find the
    // level and run the grammar itself.
    files->Add("templates/levels/Fixture.json", level.dump());
    std::vector<std::string> warnings;
    const std::vector<std::string> errors =
        engine::data::CheckContent(*files, GameContentChecks(&warnings));
    // Looks for a part of one error, so the file prefix and any further errors do not matter.
    EXPECT_THAT(errors,
                Contains(HasSubstr("templates/levels/Fixture.json: /children/3/children/0: inside: "
                                   "Hydrant at z 54 is turned")));
    // The hydrant was pushed after bones 0 to 4, hence index 5, and lies at 12 + 18 = 30.
    const std::string first =
        "templates/levels/Fixture.json: /children/1/children/5: first: "
        "the first hazard, Hydrant at z 30, comes 2.79 s into the run";
    // Both settings of the switch are covered, so turning it needs no change here: the finding
    // must be among the errors or be the one warning, not both.
    if (kFairnessRulesFailTheCheck) {
        EXPECT_THAT(errors, Contains(HasSubstr(first)));
        EXPECT_TRUE(warnings.empty());
    } else {
        // The colons on both sides match the rule's name in a message, not the word "first" in its
        // text.
        for (const std::string& e : errors) EXPECT_THAT(e, ::testing::Not(HasSubstr(": first: ")));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0], HasSubstr(first));
    }
}

}  // namespace
}  // namespace game_test

// The tower's count and the heart bank: which marker the bones reach and what it multiplies
// by, for towers of any height; a win banks the round's hearts times the marker's multiplier
// in the same save that advances the level, the reached marker lights and every winning
// marker is labelled; a loss banks nothing; a record without a bank reads 0 and logs nothing.

#include "game/hazards/heart_bank.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/graphics/renderer.h"
#include "engine/ui/canvas.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/score_system.h"
#include "game/hazards/tower_markers.h"
#include "tests/template/template_fixture.h"

namespace game_test {
namespace {

// The rows fit 1 + round(4 x (n - 1) / (P - 2)) for marker n of P, with P at least 3. For P = 10
// and n = 2 that is 1 + round(0.5) = 2, so a half has to round up. Marker 0 pays 0, and with P = 2
// the single winning marker pays 1.
TEST(TowerMarkersCount, BonesReachAMarkerWhoseMultiplierRisesFromOneToFive) {
    const struct {
        // Here points counts the foot too, so the highest marker is points - 1: 15 bones on a
        // tower of 10 end at marker 9.
        int points, bones, marker, multiplier;
        const char* why;
    } rows[] = {
        {10, 0, 0, 0, "no bone: the foot, which pays nothing"},
        {10, -3, 0, 0, "a count below 0 is 0"},
        {10, 1, 1, 1, "the first winning marker: x1"},
        {10, 2, 2, 2, "halves round up"},
        {10, 5, 5, 3, "the middle"},
        {10, 9, 9, 5, "the top: x5"},
        {10, 15, 9, 5, "more bones than markers: the top"},
        {4, 2, 2, 3, "a tower of 4: x1 x3 x5"},
        {25, 12, 12, 3, "a tower of 25: marker 12 is 1 + round(4 x 11 / 23)"},
        {25, 24, 24, 5, "a tower of 25: its top"},
        {3, 1, 1, 1, "a tower of 3: x1 ..."},
        {3, 2, 2, 5, "... and x5"},
        {2, 4, 1, 1, "one winning marker: x1"},
        {1, 4, 0, 0, "no winning marker at all"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const int marker = TowerMarkers::MarkerFor(r.bones, r.points);
        EXPECT_EQ(marker, r.marker);
        // Takes the marker just computed, not the row's, so a wrong marker can fail this check as
        // well.
        EXPECT_EQ(TowerMarkers::MultiplierFor(marker, r.points), r.multiplier);
    }
    // Starts at 3 because on a tower of 2 the first winning marker is also the top, and it cannot
    // pay both 1 and 5.
    for (int points = 3; points <= 40; ++points) {
        SCOPED_TRACE(points);
        EXPECT_EQ(TowerMarkers::MultiplierFor(1, points), 1);
        EXPECT_EQ(TowerMarkers::MultiplierFor(points - 1, points), 5);
        for (int n = 2; n < points; ++n) {
            // Equal neighbours are allowed: a tower of 25 has 24 winning markers to share the
            // multipliers from 1 to 5.
            EXPECT_GE(TowerMarkers::MultiplierFor(n, points),
                      TowerMarkers::MultiplierFor(n - 1, points));
        }
    }
}

// Builds a round around a stored record: StoreRecord comes first, then Load makes the scene, then
// the test schedules its actions by frame. The raw pointers below are set again by each Load and
// refer to objects of that round's world.
class HeartBankTest : public template_test::RoundTest {
protected:
    /// Stores Level 3 and, when given, a bank.
    void StoreRecord(std::optional<int> banked) {
        std::string text = template_test::LevelRecordText(3);
        if (banked) {
            // Splices the entry in ahead of the last two characters, the ones that close the saves
            // array and the record. The leading comma needs an entry before it. A change to how
            // the record text ends would put the bank in the wrong place.
            text.insert(text.size() - 2,
                        R"(,{"name":"Hearts","type":2,"bool":false,"float":0.0,"int":)" +
                            std::to_string(*banked) + R"(,"string":""})");
        }
        // A failed ASSERT leaves only this helper; the calling test would carry on with the old
        // record.
        ASSERT_TRUE(prefs.Set(template_test::kSaveKey, text).ok());
    }

    /// The round's scene: the score, a finish of `points` markers (each with a step), its
    /// tower dressing with labels under a canvas, and the bank.
    void Load(int points) {
        LoadRound(nullptr, [this, points](engine::World& w) {
            score = w.CreateObject("Score").AddComponent<ScoreSystem>();
            engine::GameObject& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& finish = w.CreateObject("Finish");
            eb = finish.AddComponent<EndBehaviours>();
            figure = &w.CreateObject("EndFigure", &finish);
            // Starts switched off because switching it on is what marks the finish and has the
            // labels made.
            figure->SetActive(false);
            eb->endPlayer = engine::Ref<engine::GameObject>(figure);
            // The fixture is loaded once per row, so renderers of the row before must go; steps[i]
            // has to stay the step of marker i.
            steps.clear();
            for (int i = 0; i < points; ++i) {
                engine::GameObject& point = w.CreateObject("Point " + std::to_string(i), &finish);
                point.transform().SetPosition({0.0f, 1.2f * static_cast<float>(i), 0.0f});
                engine::GameObject& step = w.CreateObject("Step", &point);
                steps.push_back(step.AddComponent<engine::MeshRenderer>());
                eb->pointPositions.emplace_back(&point);
            }
            // Kept as a pointer so that a lit step can be told by the identity of its material.
            lit = &w.CreateAsset<engine::Material>("materials/lit");
            tower = finish.AddComponent<TowerMarkers>();
            tower->_eb = engine::Ref<EndBehaviours>(eb);
            tower->litMaterial = engine::Ref<engine::Material>(lit);
            tower->labelParent = engine::Ref<engine::GameObject>(&canvas);
            bank = w.CreateObject("Round Result").AddComponent<HeartBank>();
            bank->score = engine::Ref<ScoreSystem>(score);
            bank->_eb = engine::Ref<EndBehaviours>(eb);
            bank->_tower = engine::Ref<TowerMarkers>(tower);
        });
    }

    /// The stored record's Int variables.
    std::map<std::string, int> Record(const std::string& text) const {
        // Reads the int field of each entry whatever its type, so each entry must have one. Should
        // a name occur twice, the later entry wins.
        std::map<std::string, int> out;
        const nlohmann::json record = nlohmann::json::parse(text);
        for (const auto& v : record["saves"])
            out[v["name"].get<std::string>()] = v["int"].get<int>();
        return out;
    }

    ScoreSystem* score = nullptr;
    EndBehaviours* eb = nullptr;
    TowerMarkers* tower = nullptr;
    HeartBank* bank = nullptr;
    engine::GameObject* figure = nullptr;
    engine::Material* lit = nullptr;
    std::vector<engine::MeshRenderer*> steps;
};

// Each row plays a short round: play at frame 10, hearts and the end figure at 20, the win at 21.
// The bank grows by hearts times multiplier: 7 hearts at marker 2 of 4 pay 7 x 3 = 21, so a bank
// of 100 becomes 121.
TEST_F(HeartBankTest, AWinBanksTheHeartsTimesTheMarkerInTheSaveThatAdvancesTheLevel) {
    const struct {
        int points, bones, hearts;
        // No value means a record with no Hearts entry at all, which is a different case from a
        // stored 0.
        std::optional<int> before;
        int marker, banked;
        const char* why;
    } rows[] = {
        {10, 9, 5, std::nullopt, 9, 25, "a record from before the bank: 0 + 5 x5"},
        {4, 2, 7, 100, 2, 21, "a tower of 4: marker 2 pays x3"},
        {25, 30, 3, 0, 24, 15, "a tower of 25, more bones than markers: the top, x5"},
        {10, 1, 0, 8, 1, 0, "no hearts: nothing to bank"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        NewRun();
        StoreRecord(r.before);
        // Cleared before the round loads, so that an error logged while reading a record without a
        // bank still counts.
        log.clear();
        Load(r.points);
        At(10, [this] { manager->PlayGame(); });
        At(20, [this, r] {
            for (int i = 0; i < r.hearts; ++i) score->AddScore();
            // One frame ahead of the win, so the labels exist when the reached marker lights up.
            figure->SetActive(true);  // the finish: the labels are made
        });
        At(21, [this, r] {
            // Drops the writes made so far; what remains after the win was written by the win.
            prefs.writes.clear();
            // Set by hand in place of a rise: the bank takes the marker from this count, and 30
            // bones on a tower of 25 give marker 24.
            eb->boneResult = r.bones;
            OnWin->Raise();
        });
        StepThrough(22);
        // The game manager stores the record as it advances the level (SetSave, then Save):
        // each of its writes holds the bank already.
        ASSERT_FALSE(prefs.writes.empty());
        const int before = r.before.value_or(0);
        // Checks every write and not just the last, as a first write with the new level but the
        // old bank would lose the hearts if the game stopped there.
        for (const auto& [key, text] : prefs.writes) {
            SCOPED_TRACE(text);
            const std::map<std::string, int> stored = Record(text);
            EXPECT_EQ(stored.at("Level"), 4);
            EXPECT_EQ(stored.at("Hearts"), before + r.banked);
            EXPECT_EQ(stored.at("Best 3"), 100);
        }
        const HeartBank::Round& round = bank->round();
        EXPECT_TRUE(round.won);
        EXPECT_EQ(round.marker, r.marker);
        EXPECT_EQ(round.points, r.points);
        EXPECT_EQ(round.bankBefore, before);
        EXPECT_EQ(round.bankAfter, before + r.banked);
        // The message is built only when the check fails, so the first error is not read from an
        // empty list.
        EXPECT_TRUE(Errors().empty()) << Errors()[0];

        EXPECT_EQ(tower->lit(), r.marker);
        for (int i = 0; i < r.points; ++i) {
            // The steps are made without materials, so an unlit one may have an empty list; that
            // is tested before its first element is read.
            const bool shines = !steps[static_cast<std::size_t>(i)]->sharedMaterials.empty() &&
                                steps[static_cast<std::size_t>(i)]->sharedMaterials[0].Get() == lit;
            EXPECT_EQ(shines, i == r.marker) << "marker " << i;
        }
        // The labels come in pairs from marker 1 upwards, the foot having none: the number of
        // marker n is at 2 x (n - 1) and its multiplier right after. A tower of 10 has 18 labels,
        // with marker 9 at 16 and 17.
        const std::vector<engine::Label*> labels = tower->Labels();
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(2 * (r.points - 1)))
            << "a number and a multiplier per winning marker";
        for (int n = 1; n < r.points; ++n) {
            EXPECT_EQ(labels[static_cast<std::size_t>(2 * (n - 1))]->text, std::to_string(n));
            EXPECT_EQ(labels[static_cast<std::size_t>(2 * (n - 1) + 1)]->text,
                      "×" + std::to_string(TowerMarkers::MultiplierFor(n, r.points)));
        }
        // Each row reaches marker 1 or higher, so this index cannot fall below 0.
        EXPECT_EQ(labels[static_cast<std::size_t>(2 * (r.marker - 1))]->color, tower->litColor);
    }
}

// The end figure is never switched on here and no marker is reached, so the tower has to stay
// unlit. The round still records its 6 hearts, but the bank is 40 before and after.
TEST_F(HeartBankTest, ALossBanksNothing) {
    StoreRecord(40);
    Load(10);
    At(10, [this] { manager->PlayGame(); });
    At(20, [this] {
        for (int i = 0; i < 6; ++i) score->AddScore();
        prefs.writes.clear();
        OnLose->Raise();
    });
    // Runs about a hundred frames past the loss, so that a late write would be caught too.
    StepThrough(120);
    EXPECT_TRUE(prefs.writes.empty()) << "no bank, and no best beaten (the run got 0 % of the way)";
    // Stops the test if the entry is gone, since at() on a missing name would throw.
    ASSERT_EQ(Record(Stored()).count("Hearts"), 1u) << Stored();
    EXPECT_EQ(Record(Stored()).at("Hearts"), 40);
    EXPECT_EQ(bank->Bank(), 40);
    EXPECT_TRUE(bank->round().lost);
    EXPECT_EQ(bank->round().hearts, 6);
    EXPECT_EQ(bank->round().bankAfter, 40);
    EXPECT_EQ(tower->lit(), -1);
}

}  // namespace
}  // namespace game_test

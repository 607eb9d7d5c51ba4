// GameData: lookups by name, SetSave, AddSaveValue and RemoveSaveValue on the record in
// memory, and the record each of them stores.

#include "template/core/game_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "template/managers/save_manager.h"
#include "template_fixture.h"

namespace template_test {
namespace {

using Quorrin::Managers::SaveManager;
using ::testing::ElementsAre;

// The std::int32_t parameter makes the value an int whatever literal the caller passes, so it fits
// the Int type. The members an Int ignores keep what construction gives them (false, 0.0f and an
// empty text), and comparisons with the result check those as well.
TVariable Int(const std::string& name, std::int32_t v) {
    return TVariable(name, VariableType::Int, v);
}

// Gives each test its own GameData, whose list the test fills directly and then reads back after
// calling the method under test. Two outcomes are watched beside the list: the messages in
// Errors() and the writes that reach prefs.
class GameDataTest : public TemplateTest {
protected:
    // Save, Load and the storing setters use fileName as the key, so it has to be kSaveKey for the
    // stored text to turn up where the tests look.
    GameDataTest() { data.fileName = kSaveKey; }

    // Replaces the list without going through AddSaveValue. Nothing is stored, so prefs.writes
    // counts only the calls under test, and a record may hold duplicates.
    void Records(std::vector<TVariable> saves) { data.saveData->saves = std::move(saves); }
    // Reaches through saveData on every call. Load puts a new object there, so a reference kept
    // from before a Load must not be used afterwards.
    std::vector<TVariable>& saves() { return data.saveData->saves; }

    GameData data;
};

TEST_F(GameDataTest, LookupsSeeOnlyTheFirstVariableOfAName) {
    Records({Int("Level", 1), Int("Level", 9), TVariable("Speed", VariableType::Float, 1.5f)});

    EXPECT_EQ(data.GetVariable("Level"), Int("Level", 1));
    EXPECT_EQ(data.GetVariableValue("Level"), TValue(std::int32_t{1}));
    EXPECT_TRUE(data.HasKey("Level"));
    EXPECT_FALSE(data.HasKey("level")) << "names are compared case by case";

    ASSERT_TRUE(data.SetSave("Level", std::int32_t{4}));
    // Only the first Level goes from 1 to 4. The 9 behind it stays, since a set stops at the first
    // match just as a lookup does.
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 4), Int("Level", 9),
                                     TVariable("Speed", VariableType::Float, 1.5f)));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(GameDataTest, AMissingNameLogsAndGivesTheEmptyVariableOrNothing) {
    Records({Int("Level", 1)});

    const TVariable missing = data.GetVariable("Bones");
    EXPECT_EQ(missing, TVariable());
    EXPECT_EQ(missing.Value(), TValue(false)) << "the empty variable reads as the bool false";
    // The two lookups fail differently. GetVariable gives a variable that reads as false, just
    // like a stored Bool false, while GetVariableValue gives monostate, which no stored bool can
    // be mistaken for.
    EXPECT_EQ(data.GetVariableValue("Bones"), TValue(std::monostate{}));
    EXPECT_FALSE(data.HasKey("Bones"));
    EXPECT_THAT(Errors(), ElementsAre("Couldn't find the save name Bones",
                                      "Couldn't find the save name Bones"))
        << "HasKey logs nothing";
}

TEST_F(GameDataTest, AnUnknownTypeIsFoundByNameButHoldsNoValueToReadOrSet) {
    TVariable odd = Int("Level", 3);
    // The type is changed after construction on purpose. Constructing with type 7 would ignore the
    // value and leave intValue at 0 instead of 3.
    odd.type = static_cast<VariableType>(7);
    Records({odd, Int("Level", 5)});

    EXPECT_EQ(data.GetVariable("Level"), odd) << "GetVariable takes the first, whatever its type";
    EXPECT_TRUE(data.HasKey("Level"));
    EXPECT_EQ(data.GetVariableValue("Level"), TValue(std::int32_t{5}))
        << "GetVariableValue passes over an unknown type";
    ASSERT_TRUE(data.SetSave("Level", std::int32_t{6})) << "SetSave passes over it as well";
    EXPECT_THAT(saves(), ElementsAre(odd, Int("Level", 6)));

    // With no second Level to fall through to, a name that HasKey would still find is treated by
    // GetVariableValue and SetSave as missing.
    Records({odd});
    EXPECT_EQ(data.GetVariableValue("Level"), TValue(std::monostate{}));
    EXPECT_FALSE(data.SetSave("Level", std::int32_t{6}));
    EXPECT_THAT(saves(), ElementsAre(odd));
    // Just these two messages are expected, so none of the calls on the earlier two-entry record
    // logged anything.
    EXPECT_THAT(Errors(), ElementsAre("Couldn't find the save name Level",
                                      "Couldn't find the save name, cannot set"));
}

TEST_F(GameDataTest, SetSaveReplacesInPlaceKeepsTheTypeAndStoresTheWholeRecord) {
    TVariable speed("Speed", VariableType::Float, 1.0f);
    // A stored record may carry values in the members its type ignores; a set clears them.
    speed.boolValue = true;
    speed.intValue = 5;
    speed.stringValue = "x";
    Records({Int("Level", 2), speed, TVariable("Name", VariableType::String, std::string("Rex"))});

    ASSERT_TRUE(data.SetSave("Speed", 2.5f));
    // Equality covers all six members, so this holds only if the set also put back the true, the 5
    // and the "x" to what a newly built Float carries.
    EXPECT_EQ(saves()[1], TVariable("Speed", VariableType::Float, 2.5f));
    // A String accepts monostate and becomes absent. The other types refuse it, as the next test
    // shows for an Int.
    ASSERT_TRUE(data.SetSave("Name", std::monostate{}));
    EXPECT_EQ(saves()[2].stringValue, std::nullopt);

    ASSERT_EQ(prefs.writes.size(), 2u) << "one store per set";
    EXPECT_EQ(prefs.writes[1].first, kSaveKey);
    // The second write holds all three variables, including the untouched Level. The absent Name
    // is written as an empty string, so the text does not show the difference between absent and
    // empty.
    EXPECT_EQ(prefs.writes[1].second,
              R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":2,"string":""},)"
              R"({"name":"Speed","type":1,"bool":false,"float":2.5,"int":0,"string":""},)"
              R"({"name":"Name","type":3,"bool":false,"float":0.0,"int":0,"string":""}]})");
}

TEST_F(GameDataTest, SetSaveOfTheWrongKindThrowsAndChangesAndStoresNothing) {
    struct Wrong {
        const char* reason;
        const char* name;
        TValue value;
    };
    const Wrong cases[] = {
        {"2.5 into the Int Level", "Level", 2.5f},
        {"an int into a Float", "Speed", std::int32_t{2}},
        {"a text into a Bool", "Sound", std::string("on")},
        {"a bool into a String", "Name", true},
        {"nothing into an Int", "Level", std::monostate{}},
    };
    // Holds one variable of each type under the names used above. Each case therefore finds its
    // variable and fails on the kind of value; a missing name would return false instead of
    // throwing.
    const std::vector<TVariable> record = {
        Int("Level", 3), TVariable("Speed", VariableType::Float, 1.0f),
        TVariable("Sound", VariableType::Bool, true),
        TVariable("Name", VariableType::String, std::string("Rex"))};
    for (const Wrong& c : cases) {
        SCOPED_TRACE(c.reason);
        // Restored for each case, so that a change made by one case cannot carry over into the
        // next comparison.
        Records(record);
        EXPECT_THROW(data.SetSave(c.name, c.value), engine::InvalidCastException);
        EXPECT_EQ(saves(), record);
    }
    // The writes are not cleared between cases, so one check after the loop covers all five.
    EXPECT_TRUE(prefs.writes.empty());
}

TEST_F(GameDataTest, SetSaveOfAMissingNameLogsReturnsFalseAndStoresNothing) {
    Records({Int("Level", 3)});
    EXPECT_FALSE(data.SetSave("Bones", std::int32_t{1}));
    // SetSave never creates a variable; a new name has to be added with AddSaveValue.
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 3)));
    EXPECT_THAT(Errors(), ElementsAre("Couldn't find the save name, cannot set"));
    EXPECT_TRUE(prefs.writes.empty());
}

TEST_F(GameDataTest, AddSaveValueAppendsUnlessAnEqualVariableIsThere) {
    Records({Int("Level", 1)});

    data.AddSaveValue(Int("Level", 1));
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 1)));
    EXPECT_TRUE(prefs.writes.empty()) << "an exact duplicate stores nothing";

    data.AddSaveValue(Int("Level", 2));
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 1), Int("Level", 2)))
        << "the same name with another value is appended beside it";
    ASSERT_EQ(prefs.writes.size(), 1u);
    // Compared with ToText so that the text format is not repeated here. The literal texts in the
    // SetSave and Save tests pin the format itself.
    EXPECT_EQ(prefs.writes[0].second, SaveManager::ToText(*data.saveData));
    EXPECT_EQ(data.GetVariable("Level"), Int("Level", 1)) << "lookups still see the first";
}

TEST_F(GameDataTest, RemoveSaveValueRemovesOnlyTheFirstExactMatch) {
    Records({Int("Level", 1), Int("Level", 2), Int("Level", 1)});

    data.RemoveSaveValue(Int("Level", 3));
    // Differs from the second entry only in boolValue, a member that an Int ignores when read but
    // that still counts for equality.
    TVariable sameButBool = Int("Level", 2);
    sameButBool.boolValue = true;
    data.RemoveSaveValue(sameButBool);
    EXPECT_EQ(saves().size(), 3u) << "a name alone, or five equal members, is no match";
    EXPECT_TRUE(prefs.writes.empty());

    data.RemoveSaveValue(Int("Level", 1));
    // From 1, 2, 1 the entry at the front goes and the equal one at the end stays, which leaves 2,
    // 1.
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 2), Int("Level", 1)));
    ASSERT_EQ(prefs.writes.size(), 1u);
    EXPECT_EQ(prefs.writes[0].second, SaveManager::ToText(*data.saveData));
}

TEST_F(GameDataTest, SaveAndLoadGoThroughTheStoreUnderFileName) {
    Records({Int("Level", 4), TVariable("Name", VariableType::String, std::string("Rex"))});
    data.Save();
    EXPECT_EQ(Stored(), R"({"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":4,)"
                        R"("string":""},{"name":"Name","type":3,"bool":false,"float":0.0,)"
                        R"("int":0,"string":"Rex"}]})");

    // Kept only to compare addresses. Load replaces the object, so this pointer must not be
    // dereferenced afterwards.
    const auto* before = data.saveData.get();
    data.Load();
    EXPECT_NE(data.saveData.get(), before) << "a stored record loads as a new object";
    EXPECT_THAT(saves(), ElementsAre(Int("Level", 4),
                                     TVariable("Name", VariableType::String, std::string("Rex"))));
}

}  // namespace
}  // namespace template_test

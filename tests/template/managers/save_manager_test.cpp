/*
 * Checks how a list of named variables becomes stored text and comes back, and what a game start
 * makes of whatever the preference store holds. The first group calls ToText and FromText
 * directly. The later tests put text under kSaveKey, load a round, step frames and then compare
 * the record in memory, the stored text, the raised channels and the logged errors. The store has
 * to be prepared before LoadRound, because the start settles which record the game uses. Failing
 * reads and failing writes are tested apart, since after a failed read nothing may be written over
 * the stored record.
 */
#include <cmath>
// SaveManager: the stored text, reading it back, the first run, later runs, unreadable
// records and a store that cannot be written.

#include "template/managers/save_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/prefs.h"
#include "template_fixture.h"

namespace template_test {
namespace {

using Quorrin::Managers::SaveData;
using Quorrin::Managers::SaveManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// These three helpers fill the one value member that matches the type; the others keep their
// defaults and are written as false, 0.0, 0 or an empty text.
TVariable Int(const std::string& name, std::int32_t v) {
    return TVariable(name, VariableType::Int, v);
}
TVariable Float(const std::string& name, float v) {
    return TVariable(name, VariableType::Float, v);
}
// Takes a TValue and not a string so that a row can also pass std::monostate, a text that is
// absent.
TVariable Text(const std::string& name, TValue v) {
    return TVariable(name, VariableType::String, v);
}

// Returns a whole record holding one variable, not just the element, so the result can go straight
// into the store or into FromText.
std::string Element(const std::string& members) {
    return "{\"saves\":[{" + members + "}]}";
}

// --- The stored text ----------------------------------------------------------------------

TEST(SaveManagerText, ANonFiniteFloatIsStoredAsTheNearestFiniteValueSoTheRecordStaysReadable) {
    // JSON has no notation for NaN or infinity, and a null in place of a float makes a record
    // unreadable, as the FloatNull row further down shows. One bad float would then cost the
    // player every variable, so a finite value is written instead: 0 for NaN, the largest float of
    // the same sign for an infinity.
    struct Case {
        const char* reason;
        float value;
        float readBack;
    };
    const Case cases[] = {
        {"NaN", std::nanf(""), 0.0f},
        {"+infinity", INFINITY, FLT_MAX},
        {"-infinity", -INFINITY, -FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Level stands beside the odd float to show that its neighbour comes through the round
        // trip untouched.
        SaveData record{{Int("Level", 3), Float("Speed", c.value)}};
        const std::optional<SaveData> back = SaveManager::FromText(SaveManager::ToText(record));
        ASSERT_TRUE(back.has_value()) << SaveManager::ToText(record);
        EXPECT_EQ(back->saves[0], Int("Level", 3));
        EXPECT_EQ(back->saves[1].floatValue, c.readBack);
    }
}

TEST(SaveManagerText, IsTheCompactDumpOfEveryMemberInOrder) {
    TVariable odd = Int("Odd", 4);
    // Lies outside the known types 0 to 3. The number has to survive being written and read, along
    // with the int value 4.
    odd.type = static_cast<VariableType>(7);
    struct Case {
        const char* reason;
        std::vector<TVariable> saves;
        std::string text;
    };
    // Floats are written as a short decimal that reads back as the same float: 0.1f widened to a
    // double would print as 0.10000000149011612. The point in 3.0 is part of the expected text,
    // which is compared character by character.
    const Case cases[] = {
        {"the first-run record", {Int("Level", 1)}, kFirstRunText},
        {"no variables", {}, R"({"saves":[]})"},
        {"0.1f as the short decimal, not the float's double",
         {Float("Speed", 0.1f)},
         Element(R"("name":"Speed","type":1,"bool":false,"float":0.1,"int":0,"string":"")")},
        {"2.5",
         {Float("Speed", 2.5f)},
         Element(R"("name":"Speed","type":1,"bool":false,"float":2.5,"int":0,"string":"")")},
        {"a whole float keeps its point",
         {Float("Speed", 3.0f)},
         Element(R"("name":"Speed","type":1,"bool":false,"float":3.0,"int":0,"string":"")")},
        {"the largest float",
         {Float("Speed", FLT_MAX)},
         Element(
             R"("name":"Speed","type":1,"bool":false,"float":3.4028235e+38,"int":0,"string":"")")},
        {"a tiny float",
         {Float("Speed", 1e-7f)},
         Element(R"("name":"Speed","type":1,"bool":false,"float":1e-07,"int":0,"string":"")")},
        {"a bool",
         {TVariable("Sound", VariableType::Bool, true)},
         Element(R"("name":"Sound","type":0,"bool":true,"float":0.0,"int":0,"string":"")")},
        {"the smallest int",
         {Int("Low", std::numeric_limits<std::int32_t>::min())},
         Element(
             R"("name":"Low","type":2,"bool":false,"float":0.0,"int":-2147483648,"string":"")")},
        {"an absent text is written as the empty text",
         {Text("Name", std::monostate{})},
         Element(R"("name":"Name","type":3,"bool":false,"float":0.0,"int":0,"string":"")")},
        {"quotes, backslashes and line breaks escaped; other characters as they are",
         {Text("Name", std::string("Rex \"the\" \\dog\\\nHündchen"))},
         Element(R"("name":"Name","type":3,"bool":false,"float":0.0,"int":0,)"
                 R"("string":"Rex \"the\" \\dog\\\nHündchen")")},
        {"an unknown type keeps its number",
         {odd},
         Element(R"("name":"Odd","type":7,"bool":false,"float":0.0,"int":4,"string":"")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SaveData record{c.saves};
        const std::string text = SaveManager::ToText(record);
        EXPECT_EQ(text, c.text);

        const std::optional<SaveData> back = SaveManager::FromText(text);
        ASSERT_TRUE(back.has_value());
        // Stops the test on a length mismatch, before the loop below indexes both lists.
        ASSERT_EQ(back->saves.size(), c.saves.size());
        for (std::size_t i = 0; i < c.saves.size(); ++i) {
            TVariable expected = c.saves[i];
            // Applies to the numeric and bool variables too: their string member was never set,
            // yet it is written as an empty text and so comes back present.
            if (!expected.stringValue) expected.stringValue = "";  // absence does not survive
            EXPECT_EQ(back->saves[i], expected);
        }
    }
}

// Float accepts any JSON number, whole or with an exponent, and a value outside the float range is
// clamped: -4e38 lies just below -FLT_MAX, about -3.4e38, and becomes it. Unknown members are
// ignored and the order of members is free, so a record with additions can still be read.
TEST(SaveManagerText, ReadingTakesAnyNumberFormForFloatAndKeepsOddRecordsAsTheyAre) {
    struct Case {
        const char* reason;
        std::string text;
        std::vector<TVariable> saves;
    };
    TVariable level7 = Int("Level", 1);
    level7.type = static_cast<VariableType>(7);
    TVariable floatFromInt = Float("Speed", 3.0f);
    // The int member differs from the float's 3, which shows that each member is read from its own
    // entry, whatever the type says.
    floatFromInt.intValue = 2;
    const Case cases[] = {
        {"a float written as an integer",
         Element(R"("name":"Speed","type":1,"bool":false,"float":3,"int":2,"string":"")"),
         {floatFromInt}},
        {"a float with an exponent",
         Element(R"("name":"Speed","type":1,"bool":false,"float":2.5e1,"int":0,"string":"")"),
         {Float("Speed", 25.0f)}},
        {"a float written as a negative integer",
         Element(R"("name":"Speed","type":1,"bool":false,"float":-1,"int":0,"string":"")"),
         {Float("Speed", -1.0f)}},
        {"a float beyond the float range: the nearest finite float, as ToText writes it",
         Element(R"("name":"Speed","type":1,"bool":false,"float":1e300,"int":0,"string":"")"),
         {Float("Speed", FLT_MAX)}},
        {"a negative float beyond the float range",
         Element(R"("name":"Speed","type":1,"bool":false,"float":-4e38,"int":0,"string":"")"),
         {Float("Speed", -FLT_MAX)}},
        {"no Level",
         Element(R"("name":"Bones","type":2,"bool":false,"float":0,"int":3,"string":"")"),
         {Int("Bones", 3)}},
        {"a type number outside 0..3",
         Element(R"("name":"Level","type":7,"bool":false,"float":0.0,"int":1,"string":"")"),
         {level7}},
        {"members in another order, spaces and extra members",
         R"( { "v": 2, "saves" : [ {"string":"", "int":1, "float":0.0, "bool":false,)"
         R"( "type":2, "name":"Level", "note":"hi"} ] } )",
         {Int("Level", 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::optional<SaveData> read = SaveManager::FromText(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->saves, c.saves);
    }
}

// --- Through the game's start ---------------------------------------------------------------

class SaveManagerRun : public RoundTest {};

TEST_F(SaveManagerRun, FirstRunWithoutLevelAppendsItStoresAndKeepsTheAssetsOwnRecord) {
    // The asset has a variable but no Level, so setting Level misses once, logs the error checked
    // below and then appends the variable behind Speed.
    data->saveData->saves = {Float("Speed", 1.5f)};
    // A plain pointer is enough here, as it is compared for identity: the game must go on with the
    // same object and not a copy.
    const SaveData* assetRecord = data->saveData.get();
    LoadRound();
    Step();

    EXPECT_EQ(data->saveData.get(), assetRecord) << "a first run uses the asset's record itself";
    EXPECT_THAT(data->saveData->saves, ElementsAre(Float("Speed", 1.5f), Int("Level", 1)));
    EXPECT_THAT(Errors(), ElementsAre("Couldn't find the save name, cannot set"));
    EXPECT_EQ(Stored(),
              R"({"saves":[{"name":"Speed","type":1,"bool":false,"float":1.5,"int":0,"string":""},)"
              R"({"name":"Level","type":2,"bool":false,"float":0.0,"int":1,"string":""}]})");
    StepThrough(1);
    EXPECT_THAT(JournalOf("raise OnLoad"), ElementsAre("1 end of frame: raise OnLoad Level=1"));
}

// A first run starts at 1 whatever level was left in the asset. Only Level is reset; Bones keeps
// its 2 and is stored with it. No error is logged, because Level is found this time.
TEST_F(SaveManagerRun, FirstRunSetsAnAssetLevelOfSevenToOne) {
    data->saveData->saves = {Int("Level", 7), Int("Bones", 2)};
    LoadRound();
    Step();

    EXPECT_THAT(data->saveData->saves, ElementsAre(Int("Level", 1), Int("Bones", 2)));
    EXPECT_EQ(Stored(), SaveManager::ToText(*data->saveData));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveManagerRun, ALaterRunUsesTheStoredRecordAndLeavesTheAssetAlone) {
    ASSERT_TRUE(prefs.Set(kSaveKey, LevelRecordText(5)).ok());
    // Drops the test's own write from the list, so that the check for no writes counts the game
    // alone.
    prefs.writes.clear();
    data->saveData->saves = {Int("Level", 1), Int("Bones", 9)};
    // Shares ownership, so the asset's record stays alive and can be examined after the game has
    // put the loaded one in its place.
    const std::shared_ptr<SaveData> assetRecord = data->saveData;
    LoadRound();
    StepThrough(2);

    EXPECT_NE(data->saveData, assetRecord);
    EXPECT_THAT(data->saveData->saves, ElementsAre(Int("Level", 5)))
        << "variables of the asset never reach a stored record";
    EXPECT_THAT(assetRecord->saves, ElementsAre(Int("Level", 1), Int("Bones", 9)));
    EXPECT_TRUE(prefs.writes.empty()) << "loading a stored record writes nothing";
    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad Level=5",
                            "2 end of frame: raise OnLoadComplete Level=5"));
}

// A missing Level does not make a stored record unreadable, nor does it count as a first run:
// nothing is appended, rewritten or kept aside. The load channels go out with an empty variable
// instead.
TEST_F(SaveManagerRun, AStoredRecordWithoutLevelIsUsedUnchanged) {
    const std::string text =
        Element(R"("name":"Bones","type":2,"bool":false,"float":0.0,"int":3,"string":"")");
    ASSERT_TRUE(prefs.Set(kSaveKey, text).ok());
    LoadRound();
    StepThrough(2);

    EXPECT_THAT(data->saveData->saves, ElementsAre(Int("Bones", 3)));
    EXPECT_EQ(Stored(), text);
    EXPECT_TRUE(prefs.Keys(SaveManager::BackupPrefix(kSaveKey)).value().empty());
    // Both load channels carry the empty variable, each read logging its miss.
    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad <empty>",
                            "2 end of frame: raise OnLoadComplete <empty>"));
    EXPECT_THAT(Errors(), ElementsAre("Couldn't find the save name Level",
                                      "Couldn't find the save name Level"));
    // The empty variable's value is the bool false, not an int 0 or a Level of 1.
    EXPECT_EQ(data->GetVariable("Level").Value(), TValue(false));
}

TEST_F(SaveManagerRun, SaveWithNoRecordStoresTheGameManagersRecord) {
    LoadRound();
    Step();
    // Changes the record in memory after the start has stored it, so the text under the other key
    // can only match if Save reads the live record.
    data->saveData->saves.push_back(Int("Bones", 4));
    SaveManager::Save("Elsewhere", nullptr);
    EXPECT_EQ(prefs.Get("Elsewhere"), SaveManager::ToText(*data->saveData));
}

TEST_F(SaveManagerRun, SaveWithNoRecordAndNoGameManagerLogsAndStoresNothing) {
    // The scene holds no game manager, so a null record cannot be replaced by the manager's; one
    // error is logged and the key stays absent.
    LoadScene([](engine::World&) {});
    SaveManager::Save("Elsewhere", nullptr);
    EXPECT_FALSE(prefs.Has("Elsewhere"));
    EXPECT_EQ(Errors().size(), 1u);
}

// --- Unreadable records ---------------------------------------------------------------------

struct Unreadable {
    const char* id;
    std::string text;
};

// Names the row in test listings (ctest shows it in place of the index).
void PrintTo(const Unreadable& u, std::ostream* os) {
    *os << u.id;
}

class UnreadableRecord : public RoundTest, public ::testing::WithParamInterface<Unreadable> {};

// The bad text is moved out of the way under a key of its own, then a first-run record is stored
// under the game's key. The round must start in its usual three frames, as though the store had
// been empty.
TEST_P(UnreadableRecord, IsKeptAsideAndTheGameStartsAsOnAFirstRun) {
    const std::string text = GetParam().text;
    ASSERT_TRUE(prefs.Set(kSaveKey, text).ok());
    LoadRound();
    StepThrough(3);

    const std::vector<std::string> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors[0], HasSubstr("\"DogRunSave\""));
    EXPECT_THAT(errors[0], HasSubstr("unreadable"));
    const std::vector<std::string> backups =
        prefs.Keys(SaveManager::BackupPrefix(kSaveKey)).value();
    ASSERT_EQ(backups.size(), 1u);
    // The key ends in a stamp of eight digits, a T, six digits and a Z. No number follows it, as
    // this is the only backup.
    EXPECT_THAT(backups[0], MatchesRegex("DogRunSave\\.corrupt-[0-9]{8}T[0-9]{6}Z"));
    EXPECT_EQ(prefs.Get(backups[0]), text);
    // The log names the backup's key, so whoever reads the error can find the text that was put
    // aside.
    EXPECT_THAT(errors[0], HasSubstr(backups[0]));
    EXPECT_EQ(Stored(), kFirstRunText);
    EXPECT_THAT(JournalOf("raise"),
                ElementsAre("1 start: raise OnAwake", "1 end of frame: raise OnLoad Level=1",
                            "2 end of frame: raise OnLoadComplete Level=1",
                            "3 end of frame: raise OnStart"));
}

// A complete, valid variable, so that a row using it is refused for its other defect: the array
// around the record, or the incomplete second element.
const std::string kGood = R"("name":"Level","type":2,"bool":false,"float":0.0,"int":1,"string":"")";

// Each row breaks the format in one place, and one bad element rejects the whole record. Whole
// numbers are strict, unlike floats: a type of 2.0 is refused. 2147483648 is one above the 32-bit
// range, and 4294967298 is 2^32 + 2, which would turn into the valid type 2 if it were cut to 32
// bits before the check. An empty text counts as unreadable, not as a missing record.
INSTANTIATE_TEST_SUITE_P(
    SaveManager, UnreadableRecord,
    ::testing::Values(
        Unreadable{"NotJson", R"({"saves":[)"}, Unreadable{"EmptyText", ""},
        Unreadable{"TrailingGarbage", R"({"saves":[]}x)"},
        Unreadable{"AnArray", "[" + Element(kGood) + "]"}, Unreadable{"AText", R"("saves")"},
        Unreadable{"NoSaves", R"({"Saves":[]})"}, Unreadable{"SavesAnObject", R"({"saves":{}})"},
        Unreadable{"SavesNull", R"({"saves":null})"},
        Unreadable{"ElementNotAnObject", R"({"saves":[1]})"},
        Unreadable{"ElementMissingString",
                   Element(R"("name":"Level","type":2,"bool":false,"float":0.0,"int":1)")},
        Unreadable{"ElementMissingName",
                   Element(R"("type":2,"bool":false,"float":0.0,"int":1,"string":"")")},
        Unreadable{"NameANumber",
                   Element(R"("name":5,"type":2,"bool":false,"float":0.0,"int":1,"string":"")")},
        Unreadable{"TypeAText", Element(R"("name":"Level","type":"2","bool":false,"float":0.0,)"
                                        R"("int":1,"string":"")")},
        Unreadable{"TypeWithAFraction", Element(R"("name":"Level","type":2.0,"bool":false,)"
                                                R"("float":0.0,"int":1,"string":"")")},
        Unreadable{"BoolANumber", Element(R"("name":"Level","type":2,"bool":0,"float":0.0,)"
                                          R"("int":1,"string":"")")},
        Unreadable{"FloatAText", Element(R"("name":"Level","type":2,"bool":false,"float":"0",)"
                                         R"("int":1,"string":"")")},
        Unreadable{"FloatNull", Element(R"("name":"Level","type":2,"bool":false,"float":null,)"
                                        R"("int":1,"string":"")")},
        Unreadable{"IntWithAFraction", Element(R"("name":"Level","type":2,"bool":false,)"
                                               R"("float":0.0,"int":1.5,"string":"")")},
        Unreadable{"IntBeyond32Bits", Element(R"("name":"Level","type":2,"bool":false,)"
                                              R"("float":0.0,"int":2147483648,"string":"")")},
        Unreadable{"IntBelow32Bits", Element(R"("name":"Level","type":2,"bool":false,)"
                                             R"("float":0.0,"int":-2147483649,"string":"")")},
        Unreadable{"TypeBeyond32Bits", Element(R"("name":"Level","type":4294967298,)"
                                               R"("bool":false,"float":0.0,"int":1,"string":"")")},
        Unreadable{"StringNull", Element(R"("name":"Level","type":2,"bool":false,"float":0.0,)"
                                         R"("int":1,"string":null)")},
        Unreadable{"SecondElementBad",
                   "{\"saves\":[{" + kGood + "},{\"name\":\"Bones\",\"type\":2}]}"}));

TEST_F(SaveManagerRun, ReadableButOddRecordsAreKeptAsTheyAre) {
    struct Case {
        const char* reason;
        std::string text;
    };
    const Case cases[] = {
        {"no Level", Element(R"("name":"Bones","type":2,"bool":false,"float":0.0,"int":3,)"
                             R"("string":"")")},
        {"Level of type 7", Element(R"("name":"Level","type":7,"bool":false,"float":0.0,)"
                                    R"("int":1,"string":"")")},
        {"no variables at all", R"({"saves":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        NewRun();
        // Cleared before the test's own Set, which is therefore the single write counted below.
        prefs.writes.clear();
        ASSERT_TRUE(prefs.Set(kSaveKey, c.text).ok());
        LoadRound();
        StepThrough(3);

        EXPECT_EQ(Stored(), c.text);
        EXPECT_EQ(prefs.writes.size(), 1u) << "only the test's own write";
        EXPECT_TRUE(prefs.Keys(SaveManager::BackupPrefix(kSaveKey)).value().empty());
        const std::optional<SaveData> read = SaveManager::FromText(c.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(data->saveData->saves, read->saves);
        // Looks at the last entry, because this loop does not clear the journal between its rows.
        EXPECT_EQ(FramesOf("raise OnStart").back(), 3u) << "the round starts all the same";
    }
}

// Five bad records in a row leave three backups, with the two oldest removed. The key ending in
// plain .corrupt has no stamp, so it neither appears in the prefix lookup nor counts towards the
// three.
TEST_F(SaveManagerRun, KeepsTheLastThreeUnreadableRecordsAndLeavesOlderBackupsAlone) {
    // What an earlier version of the game kept is not one of the time-stamped backups.
    ASSERT_TRUE(prefs.Set(std::string(kSaveKey) + ".corrupt", "from an older game").ok());
    for (int i = 1; i <= 5; ++i) {
        NewRun();
        // The number in the text tells the backups apart, since their keys depend on the clock.
        ASSERT_TRUE(prefs.Set(kSaveKey, "broken " + std::to_string(i)).ok());
        LoadRound();
        Step();
        EXPECT_EQ(Stored(), kFirstRunText);
    }
    // Within one second the backups are numbered; a stamp sorts before its numbered ones.
    const std::vector<std::string> backups =
        prefs.Keys(SaveManager::BackupPrefix(kSaveKey)).value();
    std::vector<std::string> kept;
    for (const std::string& key : backups) kept.push_back(prefs.Get(key).value_or("?"));
    EXPECT_THAT(kept, ElementsAre("broken 3", "broken 4", "broken 5"))
        << ::testing::PrintToString(backups);
    EXPECT_EQ(prefs.Get(std::string(kSaveKey) + ".corrupt"), "from an older game");
}

// --- A store that cannot be read ------------------------------------------------------------

// The stored record says Level 5, but the store's reads fail: the game must not take that for
// a first run and write Level 1 over it.
class UnreadableStore : public RoundTest {
protected:
    // The order matters: the record goes in while reads and writes work, then reads are made to
    // fail, and only then does the game get the store. Writes stay enabled, so a mistaken save
    // would really replace Level 5 and be noticed.
    UnreadableStore() {
        failing.failWrites = false;
        EXPECT_TRUE(failing.Set(kSaveKey, LevelRecordText(5)).ok());
        failing.failReads = true;
        UseStore(failing);
    }

    /// What the store holds under the game's key, looked at past the failing reads.
    std::string InStore() const {
        // Goes through Values() because Get would fail along with the game's reads. A missing key
        // gives an empty text.
        const auto it = failing.Values().find(kSaveKey);
        return it == failing.Values().end() ? "" : it->second;
    }
    int ReadErrors() const {
        int n = 0;
        // Adds one for each error containing the phrase, as a true comparison counts as 1.
        for (const std::string& e : Errors()) n += e.find("cannot be read") != std::string::npos;
        return n;
    }
    /// A round played to its win: the press in frame 4, the win in frame 5 (after `before`).
    void PlayAWin(std::function<void()> before = nullptr) {
        LoadRound();
        At(4, [&] { manager->PlayGame(); });
        // The hook runs before the raise, so a test can change the store after the start has read
        // it but before the win's saves reach it.
        At(5, [this, before] {
            if (before) before();
            OnWin->Raise();
        });
        // The default end delay is 72 frames, so this runs exactly to the frame in which the round
        // ends.
        StepThrough(5 + 72);
    }

    engine::FailingPrefStore failing;
};

// A failed read does not say whether a record exists, so the game plays from Level 1 in memory and
// tries to read again before each save, skipping the write while that fails. At least four reads
// fail, yet only one error is logged.
TEST_F(UnreadableStore, TheGamePlaysAFirstRunRecordFromMemoryAndNeverWritesOverTheStoredOne) {
    PlayAWin();

    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad Level=1",
                            "2 end of frame: raise OnLoadComplete Level=1"));
    EXPECT_EQ(LevelInMemory(), TValue(std::int32_t{2})) << "the win counts in memory";
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(5u + 72u)) << "the round ends as ever";
    EXPECT_EQ(InStore(), LevelRecordText(5));
    EXPECT_EQ(failing.Values().size(), 1u) << "nothing written, not even a backup";
    EXPECT_EQ(ReadErrors(), 1) << ::testing::PrintToString(Errors());
    EXPECT_THAT(Errors()[0], HasSubstr("\"DogRunSave\""));
    EXPECT_GE(failing.failedReads, 4) << "two reads at the start, one before each save";
}

TEST_F(UnreadableStore, AOneOffFailedReadCostsNothing) {
    failing.failReads = false;
    // Fails just the first read. The start reads a second time before giving up, so Level 5 is
    // loaded and no error is logged.
    failing.failNextReads = 1;
    LoadRound();
    StepThrough(2);
    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad Level=5",
                            "2 end of frame: raise OnLoadComplete Level=5"));
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
    EXPECT_EQ(InStore(), LevelRecordText(5));
}

TEST_F(UnreadableStore, OnceReadsWorkAgainTheNextSaveGoesOnFromWhatTheStoreHolds) {
    struct Case {
        const char* why;
        // No value means that the key is removed while the game is running.
        std::optional<std::string> stored;  // what the store holds when reads come back
        std::int32_t levelInMemory;         // after the win's saves
        std::string storedAfter;
        std::optional<std::string> backup;
    };
    // In the first row the win has taken the level in memory from 1 to 2, but the stored 5 wins
    // and the advance is dropped. In the other two there is nothing usable in the store, so the 2
    // from memory is written.
    const Case cases[] = {
        {"the stored record is the player's progress: the game takes it back, writes nothing new",
         LevelRecordText(5), 5, LevelRecordText(5), std::nullopt},
        {"the record is gone: the one in memory is stored", std::nullopt, 2, LevelRecordText(2),
         std::nullopt},
        {"the stored text is unreadable: it is kept aside and the one in memory stored",
         std::string("{garbage"), 2, LevelRecordText(2), std::string("{garbage")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        NewRun();
        // Emptied for each row, so that the count of one read error below belongs to this row
        // alone.
        log.clear();
        // Assigns a new state to the same object, so the store handed over in the constructor
        // remains the one in use. The steps after it repeat the constructor's order.
        failing = engine::FailingPrefStore();
        failing.failWrites = false;
        ASSERT_TRUE(failing.Set(kSaveKey, LevelRecordText(5)).ok());
        failing.failReads = true;

        // Runs in frame 5, after the start has met the failing reads, so the win's saves are the
        // first to find a store that answers.
        PlayAWin([&] {
            failing.failReads = false;
            if (c.stored) {
                // A failed ASSERT leaves only this lambda; the rest of the row still runs.
                ASSERT_TRUE(failing.Set(kSaveKey, *c.stored).ok());
            } else {
                ASSERT_TRUE(failing.Remove(kSaveKey).ok());
            }
        });

        EXPECT_EQ(LevelInMemory(), TValue(c.levelInMemory));
        EXPECT_EQ(InStore(), c.storedAfter);
        const std::vector<std::string> backups =
            failing.Keys(SaveManager::BackupPrefix(kSaveKey)).value();
        if (c.backup) {
            ASSERT_EQ(backups.size(), 1u);
            EXPECT_EQ(failing.Get(backups[0]), *c.backup);
        } else {
            EXPECT_TRUE(backups.empty());
        }
        EXPECT_EQ(ReadErrors(), 1) << ::testing::PrintToString(Errors());
        // And from now on saves go through as usual.
        data->SetSave("Level", std::int32_t{9});
        // The record has been settled by now, so a changed level is written at once and is no
        // longer replaced by what the store holds.
        EXPECT_EQ(InStore(), LevelRecordText(9));
    }
}

// --- A store that cannot be written ---------------------------------------------------------

TEST_F(SaveManagerRun, AStoreThatFailsIsReportedOnceAndTheGamePlaysOnFromMemory) {
    // Writes fail from the outset without any setting; reads work and find no record, so this
    // begins as a first run.
    engine::FailingPrefStore failing;
    UseStore(failing);
    LoadRound();
    At(4, [&] { manager->PlayGame(); });
    At(5, [&] { OnWin->Raise(); });
    StepThrough(5 + 72);

    const auto storeErrors = [&] {
        int n = 0;
        // Counts the errors that name the game's key, whatever else they say.
        for (const std::string& e : Errors()) n += e.find("\"DogRunSave\"") != std::string::npos;
        return n;
    };
    EXPECT_EQ(storeErrors(), 1) << ::testing::PrintToString(Errors());
    EXPECT_GE(failing.failedWrites, 4) << "first run: two stores; a win: two more";
    EXPECT_THAT(FramesOf("raise OnStart"), ElementsAre(3u));
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(5u + 72u));
    EXPECT_EQ(LevelInMemory(), TValue(std::int32_t{2})) << "the advance is kept in memory";
    EXPECT_FALSE(failing.Has(kSaveKey));

    // Once the store works again the whole record in memory goes in; a later failure is
    // worth reporting again.
    failing.failWrites = false;
    // A successful save stores the level reached during the failure, 2, and also re-arms the
    // report: the next failure logs a second error.
    data->Save();
    EXPECT_EQ(failing.Get(kSaveKey), LevelRecordText(2));
    failing.failWrites = true;
    data->Save();
    EXPECT_EQ(storeErrors(), 2);
    // Ends on a save that goes through, which leaves the once-only report armed again, as it was
    // at the start.
    failing.failWrites = false;
    data->Save();
}

}  // namespace
}  // namespace template_test

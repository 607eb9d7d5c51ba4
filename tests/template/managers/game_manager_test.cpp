// GameManager: the initialisation timeline, play, the end of a round after its delay, a
// reset during the delay and the stored level advance, frame by frame.

#include "template/managers/game_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "template_fixture.h"

namespace template_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class GameManagerTest : public RoundTest {};

// One load step goes out per frame: OnLoad at the end of frame 1, OnLoadComplete in frame 2,
// OnStart in frame 3. Running on to frame 10 against an exact list also shows that nothing
// follows.
TEST_F(GameManagerTest, InitialisationTimelineFrameByFrame) {
    // Starts from a rate other than 60, so that the check at the end proves the rate was changed
    // during the start.
    world().SetTargetFrameRate(30);
    LoadRound([&](engine::World& w) { AddProbe(w); },
              // Created after the game manager: the late hook still comes before OnLoad,
              // because its wait began at creation, before the manager's first-frame step.
              [&](engine::World& w) { AddProbeManager(w); });
    journal.clear();  // the creation steps
    StepThrough(10);

    EXPECT_THAT(
        journal,
        ElementsAre("1 start: raise OnAwake",  //
                    "1 start: probe.OnAwake", "1 end of frame: ProbeManager.LateAwake",
                    "1 end of frame: raise OnLoad Level=1", "1 end of frame: probe.OnLoad Level=1",
                    "2 end of frame: raise OnLoadComplete Level=1",
                    "2 end of frame: probe.OnLoadComplete Level=1",
                    "3 end of frame: raise OnStart",  //
                    "3 end of frame: probe.OnStart"));
    EXPECT_EQ(data->gameState, GameState::Start) << "the state waits for PlayGame";
    EXPECT_EQ(world().targetFrameRate(), 60);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(GameManagerTest, EachLoadChannelCarriesLevelAsItIsAtItsRaise) {
    // The listener changes the saved Level from 1 to 4 while OnLoad is being delivered.
    // OnLoadComplete then carries 4, so the value is read anew for each raise and not kept from
    // the first.
    LoadRound(nullptr, [&](engine::World& w) {
        AddNotingListener(w, "bump", *OnLoad, [&] { data->SetSave("Level", std::int32_t{4}); });
    });
    StepThrough(2);
    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad Level=1",
                            "2 end of frame: raise OnLoadComplete Level=4"));
}

TEST_F(GameManagerTest, PlayGameDuringTheSequenceSetsPlayAndTheSequenceGoesOn) {
    LoadRound();
    // Frame 2's update lies between OnLoad and OnLoadComplete, so play begins before loading has
    // finished. The state changes inside the call itself.
    At(2, [&] {
        manager->PlayGame();
        EXPECT_EQ(data->gameState, GameState::Play);
    });
    At(6, [&] { manager->PlayGame(); });
    StepThrough(6);

    EXPECT_THAT(
        JournalOf("raise"),
        ElementsAre("1 start: raise OnAwake", "1 end of frame: raise OnLoad Level=1",
                    "2 update: raise OnPlay", "2 end of frame: raise OnLoadComplete Level=1",
                    "3 end of frame: raise OnStart", "6 update: raise OnPlay"))
        << "PlayGame has no guard: a second call raises OnPlay again";
    EXPECT_EQ(data->gameState, GameState::Play) << "the sequence's later steps leave the state";
}

// --- The end of a round ---------------------------------------------------------------------

struct Ending {
    const char* id;
    float endDelay;
    std::vector<std::pair<std::uint64_t, char>> actions;  // W win, L lose, R reset
    std::vector<std::uint64_t> onEnd;                     // frames of OnEnd
    GameState finalState;
    // Level 1 plus one for each win that counted; the expected number of writes is worked out from
    // it.
    int storedLevel;
};

// Names the row in test listings (ctest shows it in place of the index).
void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.id;
}

class RoundEnding : public RoundTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RoundEnding, EndsAfterTheDelayCountedFromTheNextFrame) {
    const Ending& e = GetParam();
    data->endDelay = e.endDelay;
    LoadRound();
    At(4, [&] { manager->PlayGame(); });
    for (const auto& [frame, what] : e.actions) {
        // An initialiser captures the letter because it is a structured binding, which a lambda
        // could not capture by its plain name before C++20. The copy also outlives the loop, as
        // the action runs later, inside StepThrough.
        At(frame, [this, what = what] {
            switch (what) {
                case 'W':
                    OnWin->Raise();
                    break;
                case 'L':
                    OnLose->Raise();
                    break;
                case 'R':
                    manager->ResetGame();
                    break;
            }
        });
    }
    // The latest end in the table is frame 82, so a surplus OnEnd soon after it would still fall
    // inside the run.
    StepThrough(100);

    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAreArray(e.onEnd));
    for (const std::string& line : JournalOf("raise OnEnd")) {
        EXPECT_THAT(line, ::testing::HasSubstr(" routines: ")) << "the wait resumes OnEnd";
    }
    EXPECT_EQ(data->gameState, e.finalState) << "OnEnd leaves the state as it is";
    EXPECT_EQ(Stored(), LevelRecordText(e.storedLevel));
    // The first run stores twice (set, then save); each advance stores twice more.
    EXPECT_EQ(prefs.writes.size(), 2u + 2u * static_cast<unsigned>(e.storedLevel - 1));
    EXPECT_FALSE(manager->endRoutine.IsRunning()) << "cleared once the last one finished";
}

// A result that counts ends the round 60 * delay frames later, but no sooner than the next frame:
// 5 + 12 = 17 for 0.2 s, 6 for no delay. A repeat of the current result is ignored, while a loss
// after a win starts a wait of its own, ending in 10 + 72 = 82. A win after a loss advances again,
// so WinLoseWin goes from 1 to 2 to 3. A reset leaves a running wait alone.
INSTANTIATE_TEST_SUITE_P(
    GameManager, RoundEnding,
    ::testing::Values(
        // 72 frames of 1/60 s are 1.2 s; the wait begun in frame 5 counts frames 6 to 77.
        Ending{"WinAfterDelay", 1.2f, {{5, 'W'}}, {77}, GameState::Win, 2},
        Ending{"WinAfterAFifth", 0.2f, {{5, 'W'}}, {17}, GameState::Win, 2},
        Ending{"WinWithNoDelayEndsInTheNextFrame", 0.0f, {{5, 'W'}}, {6}, GameState::Win, 2},
        Ending{"LoseAfterDelay", 1.2f, {{5, 'L'}}, {77}, GameState::Lose, 1},
        Ending{"LoseWithNoDelayEndsInTheNextFrame", 0.0f, {{5, 'L'}}, {6}, GameState::Lose, 1},
        Ending{"SecondWinIgnored", 1.2f, {{5, 'W'}, {10, 'W'}}, {77}, GameState::Win, 2},
        Ending{"SecondLoseIgnored", 1.2f, {{5, 'L'}, {10, 'L'}}, {77}, GameState::Lose, 1},
        Ending{"LoseAfterWinEndsTwiceAndKeepsTheAdvance",
               1.2f,
               {{5, 'W'}, {10, 'L'}},
               {77, 82},
               GameState::Lose,
               2},
        Ending{"WinAfterLoseAdvances", 1.2f, {{5, 'L'}, {10, 'W'}}, {77, 82}, GameState::Win, 2},
        Ending{"WinLoseWinAdvancesTwice",
               0.0f,
               {{5, 'W'}, {10, 'L'}, {15, 'W'}},
               {6, 11, 16},
               GameState::Win,
               3},
        Ending{"ResetDuringTheDelayKeepsThePendingEnd",
               1.2f,
               {{5, 'W'}, {20, 'R'}},
               {77},
               GameState::Start,
               2}));

// Win and lose are raised within one frame with no delay. Each starts its own wait, which resumes
// in the next frame, so both ends arrive in frame 6 and OnEnd is not nested in the raise of OnWin
// or OnLose.
TEST_F(GameManagerTest, OnEndIsNeverRaisedInsideTheListener) {
    data->endDelay = 0.0f;
    LoadRound();
    At(5, [&] {
        OnWin->Raise();
        EXPECT_TRUE(FramesOf("raise OnEnd").empty());
        EXPECT_TRUE(manager->endRoutine.IsRunning());
        OnLose->Raise();
        EXPECT_TRUE(FramesOf("raise OnEnd").empty());
    });
    StepThrough(6);
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(6u, 6u));
}

// A scene may wire a GameManager whose gameData is missing; its entry points are still
// called by the scene's controls and listeners, and must not bring the game down.
TEST_F(GameManagerTest, WithoutGameDataTheEntryPointsDoNothingAfterOneError) {
    // gameData is taken away after the manager exists but before its first frame, so the start
    // sequence finds it missing too and raises nothing.
    LoadRound(nullptr, [&](engine::World&) { manager->gameData = {}; });
    At(2, [&] {
        manager->PlayGame();
        OnWin->Raise();  // the wired WinListener
        OnLose->Raise();
        manager->ResetGame();
    });
    StepThrough(100);
    // Both raises are the test's own; OnAwake, OnPlay, OnReset and OnEnd are all absent.
    EXPECT_THAT(journal, ElementsAre("2 update: raise OnWin", "2 update: raise OnLose"));
    EXPECT_THAT(Errors(),
                ElementsAre("GameManager on \"GameManager\" (GameManager) has no gameData"));
    EXPECT_EQ(Stored(), "") << "no record to store";
}

// The reset comes in an update, so OnReset and OnAwake go out at once and OnLoad follows at the
// end of the same frame 20. The wait begun by the win in frame 5 survives and raises OnEnd in 5 +
// 72 = 77, in the middle of the new round.
TEST_F(GameManagerTest, ResetGameRaisesOnResetThenRunsTheSequenceAgainFromThatFrame) {
    LoadRound();
    At(4, [&] { manager->PlayGame(); });
    At(5, [&] { OnWin->Raise(); });
    At(20, [&] {
        manager->ResetGame();
        EXPECT_EQ(data->gameState, GameState::Start) << "set before ResetGame returns";
    });
    StepThrough(80);

    EXPECT_THAT(
        JournalOf("raise"),
        ElementsAre("1 start: raise OnAwake", "1 end of frame: raise OnLoad Level=1",
                    "2 end of frame: raise OnLoadComplete Level=1", "3 end of frame: raise OnStart",
                    "4 update: raise OnPlay", "5 update: raise OnWin",
                    // The record is not reloaded: the advance shows at once.
                    "20 update: raise OnReset", "20 update: raise OnAwake",
                    "20 end of frame: raise OnLoad Level=2",
                    "21 end of frame: raise OnLoadComplete Level=2",
                    "22 end of frame: raise OnStart", "77 routines: raise OnEnd"));
}

TEST_F(GameManagerTest, AWinWithNoIntLevelStillEndsTheRound) {
    // Level is present but has type 3, a string, so there is no int to add one to. The record is
    // still readable, which is why it stays in use.
    const std::string text =
        R"({"saves":[{"name":"Level","type":3,"bool":false,"float":0.0,"int":0,"string":"one"}]})";
    ASSERT_TRUE(prefs.Set(kSaveKey, text).ok());
    LoadRound();
    At(5, [&] { OnWin->Raise(); });
    StepThrough(80);

    EXPECT_EQ(data->gameState, GameState::Win);
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(77u));
    EXPECT_EQ(Stored(), text) << "nothing to advance, nothing stored";
    EXPECT_EQ(Errors().size(), 1u) << ::testing::PrintToString(Errors());
}

// 2147483647 is the largest signed 32-bit int, and adding one would overflow. The win therefore
// leaves the level alone while the round still ends in frame 77.
TEST_F(GameManagerTest, AWinAtTheLargestLevelStaysThere) {
    ASSERT_TRUE(prefs.Set(kSaveKey, LevelRecordText(2147483647)).ok());
    LoadRound();
    At(5, [&] { OnWin->Raise(); });
    StepThrough(80);
    EXPECT_EQ(Stored(), LevelRecordText(2147483647));
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(77u));
}

/// Plays rounds on its own: play at the round's start, win at once, a new round at its end.
class AutoPlayer : public QuorMono {
public:
    int rounds = 0;
    int roundsToPlay = 4;

protected:
    void OnStart() override { gameManager->PlayGame(); }
    void OnPlayUpdate() override { Win(); }
    void OnEnd() override {
        // Counts first and compares after: ends 1 to 3 start another round and the fourth does
        // not, so exactly four wins are stored.
        if (++rounds < roundsToPlay) gameManager->ResetGame();
    }
};

TEST_F(GameManagerTest, FourWinsAreStoredAndTheNextRunStartsAtLevelFive) {
    AutoPlayer* player = nullptr;
    LoadRound(nullptr, [&](engine::World& w) {
        player = w.CreateObject("Player").AddComponent<AutoPlayer>();
    });
    // A round takes a few frames of loading plus the end delay, well under 100 frames, so 400
    // leave room for four, and Level climbs from 1 to 5.
    StepThrough(400);
    ASSERT_EQ(player->rounds, 4);
    EXPECT_EQ(FramesOf("raise OnEnd").size(), 4u);
    EXPECT_EQ(Stored(), LevelRecordText(5));

    // The store's content carries over into the new run, while the journal is emptied so that only
    // the second start is compared.
    NewRun();
    journal.clear();
    LoadRound();
    StepThrough(2);
    EXPECT_THAT(JournalOf("raise OnLoad"),
                ElementsAre("1 end of frame: raise OnLoad Level=5",
                            "2 end of frame: raise OnLoadComplete Level=5"));
}

}  // namespace
}  // namespace template_test

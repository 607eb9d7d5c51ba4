// ResultPanels: at the end of a round the win panel (the level played, the hearts earned) or
// the lose panel; the level is the one the round was loaded with, though a win has stored
// the next one by then; a reset round hides the panels and counts its hearts afresh; the
// panel's button loads the next round when released.

#include "game/ui/result_panels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/heart_bank.h"
#include "game/hazards/hit_feedback.h"
#include "game/hazards/score_system.h"
#include "game/hazards/tower_markers.h"
#include "game/player/game_settings.h"
#include "game/ui/heart_bank_label.h"
#include "game/ui/progress_bar.h"
#include "template/utility/scene_switch.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

using ::testing::ElementsAre;

// Plays rounds in a small scene built by the test and checks what the end of a round puts on
// screen. A test stores a save, loads the scene, queues the play, the outcome and any reset for
// given frames, and then steps to absolute frame numbers to look at the panels and texts. The save
// has to be in place before the load, because the level shown on the win panel is the one the
// round was loaded with. The second fixture swaps in a larger scene with bank, track and labels,
// but reuses the panel pointers and the two visibility checks.
class ResultPanelsTest : public template_test::RoundTest {
protected:
    // Level 3 is in the preferences before a test body can load a scene, so tests that store
    // nothing themselves still expect level 3, and 4 after a win.
    ResultPanelsTest() { StoreLevel(3); }

    // Replaces the whole text under the save key, so extra entries from an earlier save do not
    // survive the call.
    void StoreLevel(int n) {
        EXPECT_TRUE(prefs.Set(template_test::kSaveKey, template_test::LevelRecordText(n)).ok());
    }

    /// The round's scene with the dog's score, the canvas with both panels (inactive, each
    /// with a button in the middle of the screen that loads the game scene) and the result
    /// component.
    void Load() {
        LoadRound(nullptr, [this](engine::World& w) {
            score = w.CreateObject("Score").AddComponent<ScoreSystem>();
            engine::GameObject& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& result = w.CreateObject("Round Result");
            // The loader sits on the result object, outside both panels, so showing or hiding a
            // panel does not change whether its button's target is active.
            auto* next = result.AddComponent<GoToGameScene>();

            winPanel = &w.CreateObject("Win Panel", &canvas);
            // The panel fills the canvas, so a button centred in the panel is also centred on the
            // screen, where the button test presses.
            Stretch(*winPanel);
            title = w.CreateObject("Title", winPanel).AddComponent<engine::Label>();
            // A starting text that differs from any win title: the loss case expects exactly this
            // text afterwards, which shows that the loss did not write to the win panel.
            title->text = "Level complete";
            // The text is left empty for the same purpose; a loss must leave it empty.
            hearts = w.CreateObject("Hearts", winPanel).AddComponent<engine::Label>();
            AddButton(w, *winPanel, "Next", *next);
            winPanel->SetActive(false);
            losePanel = &w.CreateObject("Lose Panel", &canvas);
            Stretch(*losePanel);
            AddButton(w, *losePanel, "Retry", *next);
            losePanel->SetActive(false);

            // The component lives on an object that stays active. On a panel it would be inactive
            // along with it when the round's end is announced.
            panels = result.AddComponent<ResultPanels>();
            panels->winPanel = engine::Ref<engine::GameObject>(winPanel);
            panels->losePanel = engine::Ref<engine::GameObject>(losePanel);
            panels->winTitle = engine::Ref<engine::Label>(title);
            panels->heartsText = engine::Ref<engine::Label>(hearts);
            panels->score = engine::Ref<ScoreSystem>(score);
        });
    }

    /// Play from frame `play`; at frame `end` score `points` and announce the outcome on
    /// `outcome` (OnWin or OnLose). OnEnd comes 72 frames (1.2 s) later.
    void PlayRound(std::uint64_t play, std::uint64_t end, int points, GameEvent* const* outcome) {
        // Both actions are only queued here. They run when the test steps through those frames, so
        // PlayRound comes after the load and before the stepping.
        At(play, [this] { manager->PlayGame(); });
        // The outcome is a pointer to the global event pointer and is followed when the frame
        // comes, so the raise uses the event that is current then. The points are added before the
        // raise, in the same frame, so the hearts are complete when the outcome is announced.
        At(end, [this, points, outcome] {
            for (int i = 0; i < points; ++i) score->AddScore();
            (*outcome)->Raise();
        });
    }

    bool WinShown() const { return winPanel->activeSelf(); }
    bool LoseShown() const { return losePanel->activeSelf(); }

    // These pointers own nothing; the world's objects stand behind them. The scene builder assigns
    // them anew whenever it runs, so after a new run they must not be used until the scene has
    // been loaded.
    ScoreSystem* score = nullptr;
    engine::GameObject* winPanel = nullptr;
    engine::GameObject* losePanel = nullptr;
    engine::Label* title = nullptr;
    engine::Label* hearts = nullptr;
    ResultPanels* panels = nullptr;

private:
    // Anchors at 0 and 1 tie the rectangle's corners to those of its parent, so it follows the
    // canvas at whatever size that has.
    static void Stretch(engine::GameObject& o) {
        auto* rect = o.AddComponent<engine::UIRect>();
        rect->anchorMin = glm::vec2(0.0f);
        rect->anchorMax = glm::vec2(1.0f);
    }
    static void AddButton(engine::World& w, engine::GameObject& panel, const std::string& name,
                          GoToGameScene& next) {
        engine::GameObject& o = w.CreateObject(name, &panel);
        auto* rect = o.AddComponent<engine::UIRect>();
        // Large enough that the press at (540, 960) lands well inside: around that centre the
        // button reaches 200 to either side and 100 up and down.
        rect->size = {400.0f, 200.0f};
        o.AddComponent<engine::Image>();
        // The callback casts its target without a check. That holds because the target passed in
        // this same call is a GoToGameScene.
        o.AddComponent<engine::Button>()->onClick.AddEntry(
            &next, "GoToGameScene.LoadGameScene",
            [](engine::Handled& target) { static_cast<GoToGameScene&>(target).LoadGameScene(); });
    }
};

// Runs a win and a loss through the same timeline: play at 10, outcome at 20, OnEnd at 20 + 72 =
// 92. The frame before is checked too, so a panel that came early would fail.
TEST_F(ResultPanelsTest, TheEndOfARoundShowsThePanelOfItsOutcome) {
    const struct {
        const char* why;
        // The address of the global is stored, not its value: the table is built before the new
        // run and the load, and the event is looked up later.
        GameEvent* const* outcome;
        bool win;
        const char* title;
        const char* hearts;
    } rows[] = {
        // The level advanced to 4 at the win, 72 frames before the panel comes.
        {"a win: the level played and the hearts earned", &OnWin, true, "Level 3 complete", "+5"},
        {"a loss: the lose panel, the win panel's texts untouched", &OnLose, false,
         "Level complete", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        // The win row moves the level on to 4, so 3 is stored again before the load that reads it.
        StoreLevel(3);
        // FramesOf is compared with an exact list, so entries from the previous row would break
        // the match.
        journal.clear();
        Load();
        PlayRound(10, 20, 5, row.outcome);
        StepThrough(91);
        EXPECT_FALSE(WinShown());
        EXPECT_FALSE(LoseShown());
        Step();
        EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(92u));
        EXPECT_EQ(WinShown(), row.win);
        // Exactly one of the two panels may show, hence the negation of the same flag.
        EXPECT_EQ(LoseShown(), !row.win);
        EXPECT_EQ(title->text, row.title);
        EXPECT_EQ(hearts->text, row.hearts);
        // The level played stays 3 in both rows, while the level in memory is 4 after the win.
        // Reading the memory at the end would therefore give the wrong title.
        EXPECT_EQ(panels->levelPlayed(), 3);
        EXPECT_EQ(AsInt(LevelInMemory()), row.win ? 4 : 3);
    }
}

// Two rounds in one scene. The first ends at 20 + 72 = 92, the reset comes at 100 with the panel
// still up, and the second ends at 120 + 72 = 192. Hearts of 2 and then 3 tell a fresh count, +3,
// from a running total, which would be +5.
TEST_F(ResultPanelsTest, AResetRoundHidesThePanelAndCountsItsOwnHearts) {
    Load();
    PlayRound(10, 20, 2, &OnWin);
    // Queued after frame 92, so the first round's end has already been announced and the reset
    // finds a visible panel to hide.
    At(100, [this] { manager->ResetGame(); });
    PlayRound(110, 120, 3, &OnWin);
    StepThrough(92);
    EXPECT_EQ(title->text, "Level 3 complete");
    EXPECT_EQ(hearts->text, "+2");
    StepThrough(100);
    EXPECT_FALSE(WinShown()) << "hidden with the new round's OnAwake";
    StepThrough(192);
    EXPECT_TRUE(WinShown());
    // The first win raised the level from 3 to 4, and the reset round is played at that level
    // without loading the scene again.
    EXPECT_EQ(title->text, "Level 4 complete");
    EXPECT_EQ(hearts->text, "+3");
}

TEST_F(ResultPanelsTest, AnEndLeftOverFromAResetRoundShowsNoPanel) {
    // The reset does not cancel the first round's end routine: its OnEnd still comes, while
    // the new round has not begun to play.
    Load();
    PlayRound(10, 20, 1, &OnWin);
    // Frame 30 lies between the win at 20 and its OnEnd at 92, so the routine is still waiting
    // when the round is reset.
    At(30, [this] { manager->ResetGame(); });
    StepThrough(92);
    // Shows that the late OnEnd really was raised. Without this check the hidden panels below
    // would prove nothing, as they would also stay hidden if the event had not come.
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(92u));
    EXPECT_FALSE(WinShown());
    EXPECT_FALSE(LoseShown());
}

// Follows a press on the panel's button to the next round's load. OnAwake marks a round's start:
// frame 1 for the first, and frame 99 once the release in 98 has taken effect.
TEST_F(ResultPanelsTest, ThePanelButtonLoadsTheNextRoundWhenReleased) {
    const struct {
        const char* why;
        GameEvent* const* outcome;
        const char* nextLevel;
    } rows[] = {
        {"Next after a win plays the stored next level", &OnWin, "raise OnLoad Level=4"},
        {"Retry after a loss plays the same level again", &OnLose, "raise OnLoad Level=3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        StoreLevel(3);
        journal.clear();
        Load();
        // No points are scored, since this test looks at the level that is loaded and not at the
        // hearts.
        PlayRound(10, 20, 0, row.outcome);
        // Held from frame 95; the press alone loads nothing, the release in frame 98 does.
        StepThrough(94);
        // Fed after frame 94, so frame 95 is the first to see the press. The panel has been up
        // since 92 by then.
        world().FeedPointer(true, {540.0f, 960.0f});
        StepThrough(97);
        // Three frames of holding, 95 to 97, have passed, and the list still has just the first
        // round's start.
        EXPECT_THAT(FramesOf("raise OnAwake"), ElementsAre(1u));
        world().FeedPointer(false, {540.0f, 960.0f});
        Step(2);
        EXPECT_THAT(FramesOf("raise OnAwake"), ElementsAre(1u, 99u));
        // The journal also holds the first round's load, so the last entry is the one to compare.
        // Its prefix pins the load to the end of frame 99.
        EXPECT_EQ(JournalOf("raise OnLoad ").back(),
                  "99 end of frame: " + std::string(row.nextLevel));
        // The reload ran the scene builder again, so these checks look at the new panels and not
        // at the ones that were clicked.
        EXPECT_FALSE(WinShown()) << "the new scene's panels start hidden";
        EXPECT_FALSE(LoseShown());
    }
}

/// The panels with the round's result in hearts and track: a finish of 10 markers, its
/// tower, the bank, a progress bar from z 0 to a finish at z 100, the dog's hits, the HUD's
/// bank counter and a label for each line.
class ResultDetailsTest : public ResultPanelsTest {
protected:
    // Writes a save with level 3, the given bank and, if there is one, the best share for level 3.
    // StoreBank(7, 20) adds a "Hearts" entry of 7 and a "Best 3" entry of 20.
    void StoreBank(int bank, std::optional<int> best) {
        std::string text = template_test::LevelRecordText(3);
        std::string more = R"(,{"name":"Hearts","type":2,"bool":false,"float":0.0,"int":)" +
                           std::to_string(bank) + R"(,"string":""})";
        // Without a value the entry is left out altogether, which is the state of a level that has
        // no best yet and not a best of 0.
        if (best) {
            more += R"(,{"name":"Best 3","type":2,"bool":false,"float":0.0,"int":)" +
                    std::to_string(*best) + R"(,"string":""})";
        }
        // The new entries begin with a comma and go in before the last two characters. This relies
        // on the level record ending in exactly two closing characters after its last entry.
        text.insert(text.size() - 2, more);
        ASSERT_TRUE(prefs.Set(template_test::kSaveKey, text).ok());
    }

    // Builds its own scene in place of Load. The base's title and hearts labels are not created
    // here and stay null, so tests on this fixture read texts through the references in panels
    // instead.
    void LoadDetails() {
        LoadRound(nullptr, [this](engine::World& w) {
            settings = w.CreateObject("Game Settings").AddComponent<GameSettings>();
            score = w.CreateObject("Score").AddComponent<ScoreSystem>();
            dog = &w.CreateObject("Dog");
            hits = dog->AddComponent<HitFeedback>();
            engine::GameObject& finish = w.CreateObject("Finish");
            // With the dog starting at z 0 and the line at z 100, the dog's z is its share of the
            // track in percent: z 40 gives 40%.
            finish.transform().SetPosition({0.0f, 0.0f, 100.0f});
            eb = finish.AddComponent<EndBehaviours>();
            // Ten markers have the indices 0 to 9, which is why the panel's text counts "of 9".
            for (int i = 0; i < 10; ++i)
                eb->pointPositions.emplace_back(&w.CreateObject("Point", &finish));
            auto* tower = finish.AddComponent<TowerMarkers>();
            tower->_eb = engine::Ref<EndBehaviours>(eb);
            engine::GameObject& bar = w.CreateObject("Progress");
            // The bar gets no fill image: the bank takes the share of the track from the
            // component, and nothing here looks at a picture.
            auto* progress = bar.AddComponent<ProgressBar>();
            progress->target = engine::Ref<engine::GameObject>(dog);
            progress->finish = engine::Ref<engine::GameObject>(&finish);
            engine::GameObject& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            // Hangs the label directly on the canvas and not inside a panel. The lambda holds
            // references to the builder's locals and so must not outlive the builder.
            auto label = [&w, &canvas](const char* name) {
                return engine::Ref<engine::Label>(
                    w.CreateObject(name, &canvas).AddComponent<engine::Label>());
            };
            engine::GameObject& hud = w.CreateObject("HUD Bank", &canvas);
            hudLabel = hud.AddComponent<engine::Label>();
            hudBank = hud.AddComponent<HeartBankLabel>();
            hudBank->gameData = engine::Ref<GameData>(data);
            hudBank->label = engine::Ref<engine::Label>(hudLabel);
            winPanel = &w.CreateObject("Win Panel", &canvas);
            winPanel->SetActive(false);
            losePanel = &w.CreateObject("Lose Panel", &canvas);
            losePanel->SetActive(false);
            auto* result = w.CreateObject("Round Result").AddComponent<ResultPanels>();
            result->winPanel = engine::Ref<engine::GameObject>(winPanel);
            result->losePanel = engine::Ref<engine::GameObject>(losePanel);
            auto* heartBank = result->gameObject().AddComponent<HeartBank>();
            // The bank and the panels share one ScoreSystem, so the hearts named in the sum and
            // the hearts banked come from the same count.
            heartBank->score = engine::Ref<ScoreSystem>(score);
            heartBank->_eb = engine::Ref<EndBehaviours>(eb);
            heartBank->_tower = engine::Ref<TowerMarkers>(tower);
            heartBank->progress = engine::Ref<ProgressBar>(progress);
            result->score = engine::Ref<ScoreSystem>(score);
            result->bank = engine::Ref<HeartBank>(heartBank);
            result->hits = engine::Ref<HitFeedback>(hits);
            result->bonesText = label("Bones");
            result->multiplierText = label("Multiplier");
            result->bankText = label("Bank");
            result->hudBank = engine::Ref<HeartBankLabel>(hudBank);
            result->reasonText = label("Reason");
            result->progressText = label("Progress");
            result->bestText = label("Best");
            panels = result;
        });
    }

    // An unset reference reads as "?", which none of the expected texts equals, so a missing link
    // shows up as a mismatch and not as a crash on null.
    std::string Text(const engine::Ref<engine::Label>& label) const {
        return label ? label->text : "?";
    }

    // Assigned by LoadDetails and, like the base's pointers, owned by the world and valid for the
    // scene loaded last.
    GameSettings* settings = nullptr;
    engine::GameObject* dog = nullptr;
    HitFeedback* hits = nullptr;
    EndBehaviours* eb = nullptr;
    HeartBankLabel* hudBank = nullptr;
    engine::Label* hudLabel = nullptr;
};

// Five hearts at x5 make 25, so the bank runs from 100 to 125. Counted from OnEnd at 92, the
// number rests for 24 frames and must have arrived 90 frames after that, at 206.
TEST_F(ResultDetailsTest, TheWinPanelCountsTheMultipliedHeartsIntoTheBank) {
    StoreBank(100, std::nullopt);
    LoadDetails();
    At(10, [this] { manager->PlayGame(); });
    At(20, [this] {
        for (int i = 0; i < 5; ++i) score->AddScore();
        // Set before the raise, so whatever reads the marker at the win finds 8 and not the
        // starting value.
        eb->boneResult = 8;  // marker 8 of 9: x5
        OnWin->Raise();
    });
    StepThrough(91);
    EXPECT_EQ(hudLabel->text, "100") << "the HUD keeps the old bank until the count-up";
    Step();  // 92: OnEnd
    EXPECT_EQ(Text(panels->bonesText), "8 bones, marker 8 of 9");
    EXPECT_EQ(Text(panels->multiplierText), "5 ×5 = 25");
    EXPECT_EQ(Text(panels->bankText), "100");
    // Frame 115, the last one of the pause: the count must not have begun.
    StepThrough(92 + 23);
    EXPECT_EQ(Text(panels->bankText), "100") << "a pause before the count";
    // Frame 152 is 36 frames into the count. The checks ask for a value strictly between 100 and
    // 125, which leaves the curve of the count open.
    StepThrough(92 + 60);
    const int midway = std::stoi(Text(panels->bankText));
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 125);
    EXPECT_EQ(hudLabel->text, Text(panels->bankText)) << "the HUD counts along";
    StepThrough(92 + 24 + 90);
    EXPECT_EQ(Text(panels->bankText), "125");
    EXPECT_EQ(hudLabel->text, "125");
    // Long after the count's end the number must still be 125, so it neither overshoots nor adds
    // the hearts again.
    StepThrough(300);
    EXPECT_EQ(Text(panels->bankText), "125");
}

// The state at the loss picks the reason, Lose giving an empty text and End the tower's line. The
// best shown is the larger of the old best and this run: 40 against 20 shows 40 and is stored, 40
// against 55 shows 55 and is not.
TEST_F(ResultDetailsTest, TheLosePanelSaysWhatEndedTheRunHowFarItGotAndTheBest) {
    const struct {
        const char* why;
        CharacterState state;
        float z;
        std::optional<int> best;
        const char* reason;
        const char* share;
        const char* shownBest;
        bool stored;
    } rows[] = {
        {"beaten: the new best is stored", CharacterState::Lose, 40.0f, 20, "", "40% of the track",
         "Best 40%", true},
        {"not beaten: the old best stands", CharacterState::Lose, 40.0f, 55, "", "40% of the track",
         "Best 55%", false},
        {"no best yet, lost at the tower", CharacterState::End, 100.0f, std::nullopt,
         "Reached the tower with no bones", "100% of the track", "Best 100%", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        NewRun();
        StoreBank(7, row.best);
        LoadDetails();
        At(10, [this] { manager->PlayGame(); });
        // Moved after the first frame, because the progress bar takes the dog's position in that
        // frame as the start. Placed at z 40 from the outset, the dog would count as 0% of the
        // way.
        At(15, [this, row] { dog->transform().SetPosition({0.0f, 0.0f, row.z}); });
        At(20, [this, row] {
            settings->state = row.state;
            // Drops the writes made while loading and starting, so the count below covers the time
            // from the loss to the panel.
            prefs.writes.clear();
            OnLose->Raise();
        });
        StepThrough(92);
        EXPECT_TRUE(LoseShown());
        EXPECT_EQ(Text(panels->reasonText), row.reason);
        EXPECT_EQ(Text(panels->progressText), row.share);
        EXPECT_EQ(Text(panels->bestText), row.shownBest);
        // One write for a new best and none otherwise: a loss that leaves the best standing must
        // not touch the save.
        EXPECT_EQ(prefs.writes.size(), row.stored ? 1u : 0u);
        // Compares the saved text itself, so the match depends on the order and number format in
        // which the entry is written.
        EXPECT_NE(Stored().find(R"("name":"Hearts","type":2,"bool":false,"float":0.0,"int":7)"),
                  std::string::npos)
            << "a loss banks nothing: " << Stored();
    }
}

}  // namespace
}  // namespace game_ui_test

// ResultPanels: at the end of a round the win panel (the level played, the hearts earned) or
// the lose panel; the level is the one the round was loaded with, though a win has stored
// the next one by then; a reset round hides the panels and counts its hearts afresh; the
// panel's button loads the next round when released.

#include "game/ui/result_panels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/hazards/score_system.h"
#include "template/utility/scene_switch.h"
#include "tests/template/template_fixture.h"

namespace game_ui_test {
namespace {

using ::testing::ElementsAre;

class ResultPanelsTest : public template_test::RoundTest {
protected:
    ResultPanelsTest() { StoreLevel(3); }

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
            auto* next = result.AddComponent<GoToGameScene>();

            winPanel = &w.CreateObject("Win Panel", &canvas);
            Stretch(*winPanel);
            title = w.CreateObject("Title", winPanel).AddComponent<engine::Label>();
            title->text = "Level complete";
            hearts = w.CreateObject("Hearts", winPanel).AddComponent<engine::Label>();
            AddButton(w, *winPanel, "Next", *next);
            winPanel->SetActive(false);
            losePanel = &w.CreateObject("Lose Panel", &canvas);
            Stretch(*losePanel);
            AddButton(w, *losePanel, "Retry", *next);
            losePanel->SetActive(false);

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
        At(play, [this] { manager->PlayGame(); });
        At(end, [this, points, outcome] {
            for (int i = 0; i < points; ++i) score->AddScore();
            (*outcome)->Raise();
        });
    }

    bool WinShown() const { return winPanel->activeSelf(); }
    bool LoseShown() const { return losePanel->activeSelf(); }

    ScoreSystem* score = nullptr;
    engine::GameObject* winPanel = nullptr;
    engine::GameObject* losePanel = nullptr;
    engine::Label* title = nullptr;
    engine::Label* hearts = nullptr;
    ResultPanels* panels = nullptr;

private:
    static void Stretch(engine::GameObject& o) {
        auto* rect = o.AddComponent<engine::UIRect>();
        rect->anchorMin = glm::vec2(0.0f);
        rect->anchorMax = glm::vec2(1.0f);
    }
    static void AddButton(engine::World& w, engine::GameObject& panel, const std::string& name,
                          GoToGameScene& next) {
        engine::GameObject& o = w.CreateObject(name, &panel);
        auto* rect = o.AddComponent<engine::UIRect>();
        rect->size = {400.0f, 200.0f};
        o.AddComponent<engine::Image>();
        o.AddComponent<engine::Button>()->onClick.AddEntry(
            &next, "GoToGameScene.LoadGameScene",
            [](engine::Handled& target) { static_cast<GoToGameScene&>(target).LoadGameScene(); });
    }
};

TEST_F(ResultPanelsTest, TheEndOfARoundShowsThePanelOfItsOutcome) {
    const struct {
        const char* why;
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
        StoreLevel(3);
        journal.clear();
        Load();
        PlayRound(10, 20, 5, row.outcome);
        StepThrough(91);
        EXPECT_FALSE(WinShown());
        EXPECT_FALSE(LoseShown());
        Step();
        EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(92u));
        EXPECT_EQ(WinShown(), row.win);
        EXPECT_EQ(LoseShown(), !row.win);
        EXPECT_EQ(title->text, row.title);
        EXPECT_EQ(hearts->text, row.hearts);
        EXPECT_EQ(panels->levelPlayed(), 3);
        EXPECT_EQ(AsInt(LevelInMemory()), row.win ? 4 : 3);
    }
}

TEST_F(ResultPanelsTest, AResetRoundHidesThePanelAndCountsItsOwnHearts) {
    Load();
    PlayRound(10, 20, 2, &OnWin);
    At(100, [this] { manager->ResetGame(); });
    PlayRound(110, 120, 3, &OnWin);
    StepThrough(92);
    EXPECT_EQ(title->text, "Level 3 complete");
    EXPECT_EQ(hearts->text, "+2");
    StepThrough(100);
    EXPECT_FALSE(WinShown()) << "hidden with the new round's OnAwake";
    StepThrough(192);
    EXPECT_TRUE(WinShown());
    EXPECT_EQ(title->text, "Level 4 complete");
    EXPECT_EQ(hearts->text, "+3");
}

TEST_F(ResultPanelsTest, AnEndLeftOverFromAResetRoundShowsNoPanel) {
    // The reset does not cancel the first round's end routine: its OnEnd still comes, while
    // the new round has not begun to play.
    Load();
    PlayRound(10, 20, 1, &OnWin);
    At(30, [this] { manager->ResetGame(); });
    StepThrough(92);
    EXPECT_THAT(FramesOf("raise OnEnd"), ElementsAre(92u));
    EXPECT_FALSE(WinShown());
    EXPECT_FALSE(LoseShown());
}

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
        PlayRound(10, 20, 0, row.outcome);
        // Held from frame 95; the press alone loads nothing, the release in frame 98 does.
        StepThrough(94);
        world().FeedPointer(true, {540.0f, 960.0f});
        StepThrough(97);
        EXPECT_THAT(FramesOf("raise OnAwake"), ElementsAre(1u));
        world().FeedPointer(false, {540.0f, 960.0f});
        Step(2);
        EXPECT_THAT(FramesOf("raise OnAwake"), ElementsAre(1u, 99u));
        EXPECT_EQ(JournalOf("raise OnLoad ").back(),
                  "99 end of frame: " + std::string(row.nextLevel));
        EXPECT_FALSE(WinShown()) << "the new scene's panels start hidden";
        EXPECT_FALSE(LoseShown());
    }
}

}  // namespace
}  // namespace game_ui_test

// The shipped game scene's UI, loaded from the content folder: the objects the dog's wiring
// names, the hint that goes with the first press, the finish rig on the level's marker, and
// a round's end on the result panel, whose button starts the next round.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/registry.h"
#include "engine/engine.h"
#include "engine/platform/folder_source.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/body/ui_settings.h"
#include "game/hazards/score_system.h"
#include "game/register.h"
#include "game/ui/finish_placer.h"
#include "game/ui/progress_bar.h"
#include "game/ui/result_panels.h"
#include "template/core/game_data.h"
#include "template/events/game_event.h"
#include "template/managers/level_manager.h"
#include "template/register.h"
#include "tests/game/ui/shipped_game_scene.h"

#ifndef DOGRUN_CONTENT_DIR
#error "DOGRUN_CONTENT_DIR names the shipped content folder"
#endif

namespace game_ui_test {
namespace {

// Every check goes through the loaded scene: objects are looked up by path, presses enter through
// the driver as pointer input, and the outcome is read back from components, the preference store
// and the game data asset.
class GameSceneUiTest : public ShippedGameScene<::testing::Test> {
protected:
    // Takes the bare channel name, so "OnWin" looks up "data/OnWin". A wrong name throws with that
    // name in the message, so the returned reference is never made from a null pointer.
    GameEvent& Channel(const std::string& name) const {
        auto* channel = world->FindAsset<GameEvent>("data/" + name);
        if (!channel) throw std::runtime_error("no channel " + name);
        return *channel;
    }
    // Reads the level from the world's own data asset instead of the label, so a test can check
    // the number and its display separately.
    std::int32_t StoredLevel() const {
        return world->FindAsset<GameData>("data/GameData")->GetVariable("Level").intValue;
    }
    /// Presses and lets go at the middle of an element's rectangle.
    void Click(const std::string& path) {
        // The rectangle is read at the moment of the click, so frames must have run since the
        // scene loaded.
        const engine::ScreenRect rect = Must(path).GetComponent<engine::UIRect>()->rect();
        driver->PointerDown(rect.center());
        // Two frames pass with the pointer down and one after it goes up, so both the press and
        // the release have met a frame before the caller checks anything.
        driver->Step(2);
        driver->PointerUp();
        driver->Step();
    }
};

TEST_F(GameSceneUiTest, TheDogsUiReferencesNameTheCanvasPieces) {
    auto* score = Must("Player/Collider").GetComponent<ScoreSystem>();
    ASSERT_NE(nullptr, score);
    engine::GameObject& icon = Must("Canvas/Hearts/Icon");
    // The comparisons are by address: another object with the same name or look would not pass.
    // One icon serves as both the pulsed object and the hearts' target.
    EXPECT_EQ(&icon, score->heartUI.Get()) << "the pulsed counter icon";
    EXPECT_EQ(&icon, score->heartPosition.Get()) << "where hearts fly";
    EXPECT_EQ(glm::vec3(0.45f), icon.transform().localScale()) << "its resting scale";
    EXPECT_EQ(engine::ImageShape::Heart, icon.GetComponent<engine::Image>()->shape);
    EXPECT_EQ(Must("Canvas/Hearts/Score").GetComponent<engine::Label>(), score->scoreText.Get());
    EXPECT_EQ(Must("Canvas").GetComponent<engine::Canvas>(), score->_canvas.Get());
    // Must hold before the next line, which dereferences the reference.
    ASSERT_TRUE(score->heartImage);
    EXPECT_TRUE(world->IsTemplate(*score->heartImage)) << "a template, not a scene object";

    auto* look = Must("Player").GetComponent<UISettings>();
    ASSERT_NE(nullptr, look);
    engine::Image* red = Must("Canvas/Red Indicator").GetComponent<engine::Image>();
    EXPECT_EQ(red, look->redIndicator.Get());
    EXPECT_EQ(engine::ImageShape::Vignette, red->shape);
    EXPECT_FALSE(red->raycastTarget) << "a full-screen image must let presses through";

    auto* bar = Must("Canvas/Progress").GetComponent<ProgressBar>();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(At("Player"), bar->target.Get());
    EXPECT_EQ(At("Finish/Final"), bar->finish.Get());
    EXPECT_EQ(Must("Canvas/Progress/Fill").GetComponent<engine::Image>(), bar->fill.Get());

    // Must finds inactive objects too, which is what lets a hidden panel be checked by its path.
    EXPECT_FALSE(Must("Canvas/Win Panel").activeSelf());
    EXPECT_FALSE(Must("Canvas/Lose Panel").activeSelf());
    EXPECT_NE(nullptr, At("Canvas/Pause Panel/Sound/Mute"));
    EXPECT_EQ(nullptr, At("Next Round")) << "the next round waits for the panel's button";
}

TEST_F(GameSceneUiTest, TheFirstPressStartsTheRoundAndHidesTheHint) {
    driver->Step(3);
    // Asks for the whole chain of parents to be active, so the hint really shows. After the press
    // the hint's own flag is checked, which proves that it was switched off itself.
    EXPECT_TRUE(Must("Canvas/Hint").activeInHierarchy());
    // No release follows: the press alone has to start the round.
    driver->PointerDown({540.0f, 960.0f});
    driver->Step();
    EXPECT_FALSE(Must("Canvas/Hint").activeSelf());
    EXPECT_FALSE(Must("Canvas/Start Control").activeSelf());
    EXPECT_EQ(GameState::Play, world->FindAsset<GameData>("data/GameData")->gameState);
}

TEST_F(GameSceneUiTest, TheMuteButtonOfThePausePanelWorksBeforeTheFirstPress) {
    // The start control covers the screen until the run starts; the pause control must still
    // be reachable over it, and neither it nor the panel's buttons may start the run.
    driver->Step(3);
    EXPECT_FALSE(Must("Canvas/Pause Panel").activeSelf()) << "hidden before the first picture";
    Click("Canvas/Pause");
    EXPECT_TRUE(world->paused());
    // The world is paused during this click and the next, so the panel's buttons must keep
    // answering while game time stands still.
    Click("Canvas/Pause Panel/Sound/Mute");
    EXPECT_TRUE(engine::AudioSystem::Of(*world).mixer().muted());
    EXPECT_EQ(prefs.Get("Muted"), "1");
    Click("Canvas/Pause Panel/Resume");
    EXPECT_FALSE(world->paused()) << "before the first press there is nothing to continue";
    EXPECT_FALSE(Must("Canvas/Continue Prompt").activeSelf());
    EXPECT_TRUE(Must("Canvas/Start Control").activeSelf()) << "the run has not started";
    EXPECT_TRUE(Must("Canvas/Hint").activeSelf());
    // The game state is checked as well as the start control, since a run could begin without
    // hiding the control.
    EXPECT_NE(GameState::Play, world->FindAsset<GameData>("data/GameData")->gameState);
}

TEST_F(GameSceneUiTest, TheFinishRigStandsOnTheLevelsMarker) {
    driver->Step(2);
    auto* levels = Quorrin::Managers::LevelManager::Instance();
    ASSERT_NE(nullptr, levels);
    engine::GameObject* level = levels->CreatedLevelObject();
    ASSERT_NE(nullptr, level);
    // Searched for inside the level, because the scene has a "Finish" of its own: the rig it is
    // compared with below. The positions must match exactly, with no tolerance.
    engine::GameObject* marker = level->FindChild("Finish");
    ASSERT_NE(nullptr, marker) << "the level ends with its finish marker";
    EXPECT_EQ(marker->transform().position(), Must("Finish").transform().position());
}

TEST_F(GameSceneUiTest, TheResultPanelsButtonStartsTheNextRound) {
    const struct {
        const char* why;
        const char* outcome;
        const char* panel;
        const char* button;
        std::int32_t nextLevel;
    } rows[] = {
        {"won: Next plays level 2", "OnWin", "Canvas/Win Panel", "Canvas/Win Panel/Next", 2},
        {"lost: Retry plays level 1 again", "OnLose", "Canvas/Lose Panel",
         "Canvas/Lose Panel/Retry", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // An empty store and a reloaded scene give each row a fresh round. Otherwise the level 2
        // reached by the win row would carry over into the lose row, which expects 1.
        prefs = engine::MemoryPrefStore();
        world->LoadScene(1);
        driver->Step(5);  // the reload, then the four frames of the round's start
        // As after the first press (which would set the dog running into the level).
        Must("Canvas/Start Control").SetActive(false);
        // The outcome is raised directly, with no run played. No hearts are collected on the way,
        // which is why the win panel's count reads "+0".
        Channel(row.outcome).Raise();
        // At 60 frames a second, 72 frames are 1.2 s.
        driver->Step(72);  // the end delay
        EXPECT_TRUE(Must(row.panel).activeSelf());
        // Wrapped in a std::string because == on two C strings compares their addresses, not their
        // letters. Only the win panel has its title and heart count checked.
        if (std::string(row.outcome) == "OnWin") {
            EXPECT_EQ("Level 1 complete",
                      Must("Canvas/Win Panel/Title").GetComponent<engine::Label>()->text);
            EXPECT_EQ("+0",
                      Must("Canvas/Win Panel/Hearts/Count").GetComponent<engine::Label>()->text);
        }
        Click(row.button);
        driver->Step();  // the new scene's first frame
        // Looked up again by path, since the click replaced the scene. A reference taken before it
        // would point at an object of the old one.
        EXPECT_FALSE(Must(row.panel).activeSelf());
        EXPECT_EQ(StoredLevel(), row.nextLevel);
        // The label has to agree with the stored number: after a win both say 2, after a loss both
        // still say 1.
        EXPECT_EQ("Level " + std::to_string(row.nextLevel),
                  Must("Canvas/Level Label").GetComponent<engine::Label>()->text);
    }
}

}  // namespace
}  // namespace game_ui_test

// The pause of a run in the shipped game scene: game time stands still while paused, the run
// continues only on a press outside the buttons, and keys reach the same controls and the
// same steering as a finger.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/headless.h"
#include "engine/core/world.h"
#include "engine/ui/ui_rect.h"
#include "game/player/game_settings.h"
#include "game/ui/pause_menu.h"
#include "template/core/game_data.h"
#include "tests/game/ui/shipped_game_scene.h"

namespace pause_menu_test {
namespace {

class PauseMenuTest : public ShippedGameScene<::testing::Test> {
protected:
    void SetUp() override {
        menu = Must("Pause Menu").GetComponent<PauseMenu>();
        ASSERT_NE(menu, nullptr);
        driver->Step(3);
    }
    glm::vec2 Centre(const std::string& path) const {
        return Must(path).GetComponent<engine::UIRect>()->rect().center();
    }
    void Click(const std::string& path) {
        driver->PointerDown(Centre(path));
        driver->Step(2);
        driver->PointerUp();
        driver->Step();
    }
    void Key(const std::string& key) {
        driver->Key(key, true);
        driver->Step();
        driver->Key(key, false);
        driver->Step();
    }
    /// Starts the run with a finger held at the middle of the screen.
    void StartRunning() {
        driver->PointerDown({540.0f, 700.0f});
        driver->Step(30);
        ASSERT_EQ(CharacterState::Play, GameSettings::Instance()->state);
    }
    double DogZ() const { return Must("Player").transform().position().z; }
    double BackRigX() const { return Must("Player/BackRig").transform().position().x; }

    PauseMenu* menu = nullptr;
};

TEST_F(PauseMenuTest, PausedNothingInTheRunMoves) {
    StartRunning();
    driver->PointerUp();
    driver->Step();
    Click("Canvas/Pause");
    ASSERT_TRUE(world->paused());
    ASSERT_TRUE(menu->panelShown());
    const double time = world->time();
    const double z = DogZ();
    const std::uint64_t steps = world->fixedStepCount();
    const glm::vec3 camera = Must("Main Camera").transform().position();
    driver->Step(120);
    EXPECT_EQ(time, world->time()) << "game time";
    EXPECT_EQ(z, DogZ()) << "the forward run";
    EXPECT_EQ(steps, world->fixedStepCount()) << "physics";
    EXPECT_EQ(camera, Must("Main Camera").transform().position()) << "the camera";
    EXPECT_TRUE(menu->panelShown());
}

TEST_F(PauseMenuTest, AfterResumeOnlyAPressOutsideTheButtonsContinues) {
    StartRunning();
    driver->PointerUp();
    driver->Step();
    Click("Canvas/Pause");
    Click("Canvas/Pause Panel/Resume");
    EXPECT_TRUE(world->paused()) << "the run waits for a press";
    EXPECT_TRUE(menu->waitingForPress());
    const double z = DogZ();
    driver->Step(30);
    EXPECT_EQ(z, DogZ());

    // The pause control is a button, not "outside": it opens the panel again.
    Click("Canvas/Pause");
    EXPECT_TRUE(menu->panelShown());
    EXPECT_FALSE(menu->waitingForPress());
    Click("Canvas/Pause Panel/Resume");

    driver->PointerDown({300.0f, 500.0f});
    driver->Step();
    EXPECT_FALSE(world->paused());
    EXPECT_FALSE(menu->waitingForPress());
    EXPECT_GT(DogZ(), z) << "running again from the press on";
    EXPECT_EQ(CharacterState::Play, GameSettings::Instance()->state);
}

TEST_F(PauseMenuTest, LosingTheFocusPausesAndTheFingerIsNotTakenBack) {
    StartRunning();
    world->NotifyFocusLost();
    driver->PointerUp();  // the platform cancels the finger
    driver->Step();
    EXPECT_TRUE(world->paused());
    EXPECT_TRUE(menu->panelShown());
    Key("Escape");
    EXPECT_TRUE(menu->waitingForPress()) << "Escape closes the panel";
    EXPECT_TRUE(world->paused());
}

TEST_F(PauseMenuTest, RestartLetsGoOfThePauseAndReloadsTheRound) {
    StartRunning();
    driver->PointerUp();
    driver->Step();
    Click("Canvas/Pause");
    ASSERT_TRUE(world->paused());
    Click("Canvas/Pause Panel/Restart");
    EXPECT_FALSE(world->paused());
    driver->Step(3);
    EXPECT_EQ(CharacterState::Idle, GameSettings::Instance()->state) << "a fresh round";
    EXPECT_TRUE(Must("Canvas/Start Control").activeSelf());
}

TEST_F(PauseMenuTest, KeysReachTheSameControlsAsTheFinger) {
    // Space is the first press; Escape and P toggle the panel; space then continues.
    Key(" ");
    EXPECT_EQ(CharacterState::Play, GameSettings::Instance()->state);
    EXPECT_EQ(GameState::Play, world->FindAsset<GameData>("data/GameData")->gameState);
    Key("p");
    EXPECT_TRUE(menu->panelShown());
    Key("Escape");
    EXPECT_FALSE(menu->panelShown());
    EXPECT_TRUE(menu->waitingForPress());
    Key("Escape");
    EXPECT_TRUE(menu->panelShown()) << "Escape opens the panel again from the prompt";
    Key("Enter");
    EXPECT_TRUE(menu->waitingForPress()) << "Enter presses the panel's main button";
    Key(" ");
    EXPECT_FALSE(world->paused());
}

TEST_F(PauseMenuTest, ArrowsSteerAsASteadyDrag) {
    // The same drag by a finger and by the arrow key steer the back rig alike: 30 frames at
    // 1080 logical pixels a second is 540 pixels.
    const struct {
        const char* why;
        bool keys;
    } rows[] = {{"a finger dragging left", false}, {"the left arrow held", true}};
    double ended[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].why);
        if (i > 0) {
            ASSERT_TRUE(world->LoadSceneNow(1));
            driver->Step(3);
        }
        if (rows[i].keys) {
            driver->Key("ArrowLeft", true);
            driver->Step();
            for (int f = 0; f < 30; ++f) driver->Step();
            driver->Key("ArrowLeft", false);
        } else {
            // The key pointer starts at the middle, 40 % up: the finger does the same.
            const glm::vec2 home = world->screenSize() * glm::vec2(0.5f, 0.4f);
            driver->PointerDown(home);
            driver->Step();
            for (int f = 1; f <= 30; ++f) {
                driver->PointerMove(home - glm::vec2(18.0f * static_cast<float>(f), 0.0f));
                driver->Step();
            }
            driver->PointerUp();
        }
        driver->Step();
        ended[i] = BackRigX();
        EXPECT_LT(ended[i], -2.0) << "steered well to the left";
    }
    EXPECT_NEAR(ended[0], ended[1], 1e-4);
}

}  // namespace
}  // namespace pause_menu_test

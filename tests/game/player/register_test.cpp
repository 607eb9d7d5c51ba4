// The player-control classes as designer data write them: every field and operation by its
// name, the enumerations by their names.

#include <gtest/gtest.h>

#include "designer_data.h"
#include "engine/anim/animation_controller.h"
#include "engine/core/headless.h"
#include "engine/ui/press_area.h"
#include "game/player/animations.h"
#include "game/player/game_settings.h"
#include "game/player/player_movement.h"
#include "game/player/player_swerve.h"

namespace game_test {
namespace {

// Builds a player from a JSON template and checks that each value, reference and bound operation
// written there arrives in the matching component. References are given as object paths, with a
// component type after a colon where one is needed, and must end up at objects of the new
// instance. Finally the press event is invoked to show that operations bound by name reach the leg
// controllers. Renaming a field, enumerator or operation in the classes without the data breaks
// this test.
TEST_F(DesignerDataTest, PlayerControlLoadsByTheDesignersNames) {
    files->Add("templates/Player.json", R"({"name": "Player",
        "components": [
            {"type": "GameSettings", "state": "End", "_clampState": "OutTunnelBigLeft"},
            {"type": "PlayerMovement", "_moveSpeed": 12.5, "isTranslating": true,
             "_an": "Player"},
            {"type": "PlayerSwerve", "_startPos": [1, 2], "_deltaPos": [3, 4],
             "_swerveSpeed": 14, "_swerveSmoothness": 18, "clampValue": 11, "lerpSpeed": 0.5,
             "lerpValue": 9, "lerpDecreaseValue": 100,
             "backRig": "Player/BackRig", "forwardRig": "Player/ForwardRig"},
            {"type": "Animations", "backLeg": "Player/BackRig:AnimationController",
             "frontLeg": "Player/ForwardRig:AnimationController"},
            {"type": "PressArea", "onPress": [
                {"target": "Player", "operation": "Animations.RunAnimation"},
                {"target": "Player", "operation": "Animations.IdleAnimation"}]}],
        "children": [
            {"name": "BackRig", "components": [{"type": "AnimationController",
                "states": [{"name": "Idle"}, {"name": "Run"}],
                "transitions": [{"from": "", "trigger": "Back Run", "to": "Run"},
                                {"from": "", "trigger": "Idle", "to": "Idle"}]}]},
            {"name": "ForwardRig", "components": [{"type": "AnimationController",
                "states": [{"name": "Idle"}, {"name": "Run"}],
                "transitions": [{"from": "", "trigger": "Front Run", "to": "Run"},
                                {"from": "", "trigger": "Idle", "to": "Idle"}]}]}]})");
    engine::GameObject* player = Instantiate("templates/Player");
    ASSERT_NE(nullptr, player);

    auto* settings = player->GetComponent<GameSettings>();
    ASSERT_NE(nullptr, settings);
    // Enumerations are written as text in the data, so this depends on the registered enumerator
    // names and not on their numeric order.
    EXPECT_EQ(CharacterState::End, settings->state);
    EXPECT_EQ(ClampState::OutTunnelBigLeft, settings->_clampState);

    auto* movement = player->GetComponent<PlayerMovement>();
    auto* legs = player->GetComponent<Animations>();
    ASSERT_NE(nullptr, movement);
    EXPECT_EQ(12.5f, movement->_moveSpeed);
    EXPECT_TRUE(movement->isTranslating);
    // Animations comes after PlayerMovement in the component list, so the reference must resolve
    // even though its target is listed later. The data names only the object, and the Animations
    // component is found on it.
    EXPECT_EQ(legs, movement->_an.Get()) << "pointed into the copy";

    auto* swerve = player->GetComponent<PlayerSwerve>();
    ASSERT_NE(nullptr, swerve);
    // The numbers in this component all differ from one another, so two fields registered under
    // each other's names would fail here. Keep them distinct when adding a field.
    EXPECT_EQ(glm::vec2(1.0f, 2.0f), swerve->_startPos);
    EXPECT_EQ(glm::vec2(3.0f, 4.0f), swerve->_deltaPos);
    EXPECT_EQ(14.0f, swerve->_swerveSpeed);
    EXPECT_EQ(18.0f, swerve->_swerveSmoothness);
    EXPECT_EQ(11.0f, swerve->clampValue);
    EXPECT_EQ(0.5f, swerve->lerpSpeed);
    EXPECT_EQ(9.0f, swerve->lerpValue);
    EXPECT_EQ(100.0f, swerve->lerpDecreaseValue);
    // The rigs are children listed after the components that name them, and the pointers must
    // match the children of this very instance.
    EXPECT_EQ(player->FindChild("BackRig"), swerve->backRig.Get());
    EXPECT_EQ(player->FindChild("ForwardRig"), swerve->forwardRig.Get());

    // The bound operations run: the run trigger, then the idle one, on both controllers.
    auto* back = player->FindChild("BackRig")->GetComponent<engine::AnimationController>();
    auto* front = player->FindChild("ForwardRig")->GetComponent<engine::AnimationController>();
    ASSERT_EQ(legs->backLeg.Get(), back);
    ASSERT_EQ(legs->frontLeg.Get(), front);
    // Invoking the event directly needs no pointer input or screen. No frame is stepped between
    // this call and the checks, so the controllers have not yet used up the triggers and both can
    // be seen set at once.
    player->GetComponent<engine::PressArea>()->onPress.Invoke();
    // Each controller has its own run trigger, so these checks also catch the back and front legs
    // being swapped.
    EXPECT_TRUE(back->IsTriggerSet("Back Run"));
    EXPECT_TRUE(back->IsTriggerSet("Idle"));
    EXPECT_TRUE(front->IsTriggerSet("Front Run"));
    EXPECT_TRUE(front->IsTriggerSet("Idle"));
}

}  // namespace
}  // namespace game_test

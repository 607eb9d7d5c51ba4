// The forward run and the legs: the first press starts both, the root moves along its own
// forward axis at a constant speed, and only Play moves it.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "dog_rig.h"

namespace game_test {
namespace {

// Steps the dog rig frame by frame and compares the root's position and the two leg controllers'
// states with the run state. The path under test goes from a press to the Play state, which
// triggers the legs, and from the next frame on to forward movement. Several tests set the state
// directly to skip the press and look at movement alone. Position, state and triggers persist
// between table rows, so the loops set them again for each row.
class PlayerMovementTest : public DogRigTest {
protected:
    float Z() const { return Pos(rig.player).z; }
    /// One frame's forward step at the designer's speed, computed as the game computes it.
    static float StepLength(float speed) { return speed * static_cast<float>(kFrame); }
};

TEST_F(PlayerMovementTest, FirstPressStartsTheRunAndTheLegsAndTheDogMovesFromTheNextFrame) {
    Step(3);
    EXPECT_EQ(CharacterState::Idle, rig.settings->state);
    EXPECT_EQ(ClampState::OnRunning, rig.settings->_clampState);
    EXPECT_EQ(0.0f, Z());
    EXPECT_EQ("Idle", rig.backLeg->CurrentState());
    EXPECT_EQ("Idle", rig.frontLeg->CurrentState());

    Press(540.0f);
    Step();  // frame 4: the press
    EXPECT_EQ(CharacterState::Play, rig.settings->state);
    // Each controller knows only its own run trigger: a swapped one would be refused and
    // leave it idle (and log a warning).
    EXPECT_EQ("Run", rig.backLeg->CurrentState());
    EXPECT_EQ("Run", rig.frontLeg->CurrentState());
    EXPECT_EQ(0.0f, Z()) << "the first forward step comes in the next frame";

    Step();
    // Exact equality works here because the expected value is the same float product, added to a
    // position of zero; the sum over 60 frames below needs a tolerance.
    EXPECT_EQ(StepLength(10.0f), Z());
    Step(59);
    EXPECT_NEAR(10.0f, Z(), 1e-4f) << "60 frames at 10 units per second";
}

TEST_F(PlayerMovementTest, APressDuringTheRunDoesNotRestartTheLegs) {
    Press(540.0f);
    Step();
    Release();
    Step();
    // Putting the legs back to Idle while the state stays Play makes a restart visible: if the
    // second press fired the run triggers again, the legs would show Run.
    rig.legs->IdleAnimation();  // as a knock-back would
    Step();
    ASSERT_EQ("Idle", rig.backLeg->CurrentState());

    Press(300.0f);
    Step();
    EXPECT_EQ(CharacterState::Play, rig.settings->state);
    EXPECT_EQ("Idle", rig.backLeg->CurrentState());
    EXPECT_EQ("Idle", rig.frontLeg->CurrentState());
}

TEST_F(PlayerMovementTest, OnlyPlayWithTranslationOnMovesTheDog) {
    struct Case {
        const char* why;
        CharacterState state;
        bool isTranslating;
        bool press;
        CharacterState after;
        // Three moving frames give 3 × 10 / 60 = 0.5 units. Zero covers both a state that doesn't
        // move and translation being off.
        int movingFrames;  // of the three stepped
        const char* legs;
    };
    const Case cases[] = {
        {"Idle waits for the first press", CharacterState::Idle, true, false, CharacterState::Idle,
         0, "Idle"},
        {"translation off: the run starts but the dog stands", CharacterState::Idle, false, true,
         CharacterState::Play, 0, "Run"},
        {"Play runs on", CharacterState::Play, true, false, CharacterState::Play, 3, "Idle"},
        {"Play with translation off stands; a press does nothing", CharacterState::Play, false,
         true, CharacterState::Play, 0, "Idle"},
        {"a lost run stays lost", CharacterState::Lose, true, true, CharacterState::Lose, 0,
         "Idle"},
        {"a finished run stays finished", CharacterState::End, true, true, CharacterState::End, 0,
         "Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rig.settings->state = c.state;
        rig.movement->isTranslating = c.isTranslating;
        rig.legs->IdleAnimation();
        // This frame lets the controllers take the idle trigger. In the Play row with translation
        // on it also moves the dog, so the position is zeroed only afterwards and the three
        // measured frames start from 0.
        Step();
        rig.player->transform().SetPosition(glm::vec3(0.0f));
        if (c.press) Press(540.0f);
        Step(3);
        Release();
        EXPECT_EQ(c.after, rig.settings->state);
        EXPECT_NEAR(static_cast<float>(c.movingFrames) * StepLength(10.0f), Z(), 1e-6f);
        EXPECT_EQ(c.legs, rig.backLeg->CurrentState());
        EXPECT_EQ(c.legs, rig.frontLeg->CurrentState());
        // The release needs a frame of its own, so that the next row's press counts as a new one.
        Step();
    }
}

TEST_F(PlayerMovementTest, TheDogRunsAlongItsOwnForwardAxisNotStretchedByItsScale) {
    rig.player->transform().SetLocalRotation(
        glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    // A scale of 2 would double the distance to 2 units if the step were taken in local space; the
    // expected 1 unit is 6 × 10 / 60.
    rig.player->transform().SetLocalScale(glm::vec3(2.0f));
    // With Play set directly there is no press frame, so all six frames move the dog.
    rig.settings->state = CharacterState::Play;
    Step(6);
    const glm::vec3 p = Pos(rig.player);
    EXPECT_NEAR(1.0f, p.x, 1e-5f) << "turned a quarter: forward is +x; 6 frames at 10 per second";
    EXPECT_NEAR(0.0f, p.y, 1e-6f);
    EXPECT_NEAR(0.0f, p.z, 1e-5f);
}

TEST_F(PlayerMovementTest, TheStepFollowsTheFrameTimeWithoutACap) {
    struct Case {
        const char* why;
        double frameTime;
        float distance;
    };
    const Case cases[] = {
        {"a frame of 0 moves nothing", 0.0, 0.0f},
        {"a quarter second", 0.25, 2.5f},
        {"a whole second, far over a window's cap", 1.0, 10.0f},
    };
    rig.settings->state = CharacterState::Play;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rig.player->transform().SetPosition(glm::vec3(0.0f));
        // A second driver on the same world gives one frame of a chosen length: 0.25 s at 10 units
        // per second must move 2.5 units, and a full second all 10.
        engine::HeadlessDriver once(*world, c.frameTime);
        once.Step();
        EXPECT_NEAR(c.distance, Z(), 1e-6f);
    }
}

}  // namespace
}  // namespace game_test

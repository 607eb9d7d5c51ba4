// Petting hands: the hold at the hand's side and the hand's one-time use.

#include "hazards/hazard_rig.h"

namespace game_test {
namespace {

class HandTest : public HazardRigTest {
protected:
    // Puts a hand volume around the dog's collider, so contact comes with the next physics step.
    // The side must be set before that step. The world owns the object, so the returned reference
    // is good only until the hand is destroyed.
    HandBehaviour& MakeHand(HandDirection side) {
        engine::GameObject& hand = PlaceHand();
        auto* h = hand.AddComponent<HandBehaviour>();
        h->handState = side;
        h->heartPos = &world->CreateObject("HeartPos", &hand);
        return *h;
    }
};

// The side given to the hand, with the clamp state and the x that both rigs must then have.
struct HoldCase {
    HandDirection side;
    ClampState clamp;
    float x;
    const char* why;
};

TEST_F(HandTest, HoldsBothRigsAtTheHandsSideWhileTheDogIsInside) {
    const HoldCase cases[] = {
        {HandDirection::Right, ClampState::HandRight, -3.2f, "a Right hand holds at negative x"},
        {HandDirection::Left, ClampState::HandLeft, 3.2f, "a Left hand holds at positive x"},
        {HandDirection::Pet, ClampState::HandLeft, 3.2f, "a Pet hand is a Left hand"},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.why);
        rig.settings->_clampState = ClampState::OnRunning;
        // The rigs start on opposite sides of 0, so whichever side the hand holds, at least one of
        // them has to cross over.
        SetX(rig.backRig, 1.0f);
        SetX(rig.forwardRig, -1.0f);
        HandBehaviour& hand = MakeHand(c.side);
        StepPhysics();
        EXPECT_EQ(rig.settings->_clampState, c.clamp);
        EXPECT_TRUE(hand.animateOnce);
        Step();  // TouchHand's per-frame step
        EXPECT_FLOAT_EQ(X(rig.backRig), c.x);
        EXPECT_FLOAT_EQ(X(rig.forwardRig), c.x);
        // The old hand must be gone before the next row, or two hands would touch the dog at once
        // and both could set the clamp state.
        world->Destroy(hand.gameObject());
        Step();
    }
}

TEST_F(HandTest, LeavingRestoresOnRunningAndSpendsTheHandForGood) {
    HandBehaviour& hand = MakeHand(HandDirection::Right);
    StepPhysics();
    ASSERT_EQ(rig.settings->_clampState, ClampState::HandRight);
    // Leaving must write OnRunning whatever the state is by then, not only when it still holds the
    // value this hand set.
    rig.settings->_clampState = ClampState::OutTunnelLeft;  // a wall met inside the hand
    engine::GameObject& handObject = hand.gameObject();
    // The volume is 2 deep, so 30 units along z takes it clear of the dog and the next physics
    // step delivers the exit.
    handObject.transform().SetPosition(Pos(rig.collider) + glm::vec3(0.0f, 0.0f, 30.0f));
    StepPhysics();
    EXPECT_EQ(rig.settings->_clampState, ClampState::OnRunning);
    EXPECT_FALSE(hand.animateOnce);
    EXPECT_FALSE(handObject.GetComponent<engine::Collider>()->enabled());
    Step();
    const float held = X(rig.backRig);
    EXPECT_FLOAT_EQ(held, -3.2f) << "the rigs stay where the hand left them";

    // Back on the dog, the hand gets two physics steps in which to react. Its collider was
    // switched off on leaving, so no new contact can arrive.
    handObject.transform().SetPosition(Pos(rig.collider));
    StepPhysics();
    StepPhysics();
    EXPECT_EQ(rig.settings->_clampState, ClampState::OnRunning) << "a spent hand never reacts";
}

TEST_F(HandTest, IgnoresAColliderWithAnotherTag) {
    HandBehaviour& hand = MakeHand(HandDirection::Left);
    // The tag is changed on the dog's side, and the hand is left as it was. Both entering and
    // leaving must be ignored: a hand that reacted to the exit alone would have switched its own
    // collider off, which the last check rules out.
    rig.collider->SetTag("Untagged");
    StepPhysics();
    EXPECT_EQ(rig.settings->_clampState, ClampState::OnRunning);
    EXPECT_FALSE(hand.animateOnce);
    hand.gameObject().transform().SetPosition(Pos(rig.collider) + glm::vec3(0, 0, 30));
    StepPhysics();
    EXPECT_TRUE(hand.gameObject().GetComponent<engine::Collider>()->enabled());
}

}  // namespace
}  // namespace game_test

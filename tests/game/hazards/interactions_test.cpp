// The dog's contacts, tag by tag, through real physics contacts on the rig.

#include <functional>
#include <vector>

#include "hazards/hazard_rig.h"

namespace game_test {
namespace {

using InteractionsTest = HazardRigTest;

// The contact itself adds the bone, the food piece and the effect; the body's growth is a tween,
// so its length is read 6 frames later.
TEST_F(InteractionsTest, BoneCountsGrowsFeedsShowsTheEffectAndGoes) {
    engine::GameObject& bone = Place("Bone");
    // A Ref is held because the object may be freed during the step, when a plain reference would
    // dangle. An empty Ref and a destroyed object both count as gone.
    const engine::Ref<engine::GameObject> touched(&bone);
    const glm::vec3 at = Pos(&bone);
    StepPhysics();
    EXPECT_EQ(rig.damage->boneCount, 1);
    EXPECT_TRUE(!touched || touched->IsDestroyed()) << "the touched bone is destroyed";
    EXPECT_EQ(rig.food->_foodStore.size(), 1u);
    EXPECT_EQ(CountNamed("BoneParticle"), 1);
    Step(6);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 4.0f) << "3 + 1 bone after 0.1 s";
    (void)at;
}

// Ball and hydrant: shrink, throw, push; pipe: push, throw, shrink. With no bone carried the
// order shows: the loss refuses the later steps.
struct ObstacleCase {
    const char* tag;
    bool pushed;
    int thrown;
    const char* why;
};

// All rows end in a loss with the player switched off, so the order of the steps shows only in
// what happened before it: whether the forward movement was stopped and how many bones lie under
// the trash.
TEST_F(InteractionsTest, ObstacleWithNoBoneLosesInTheBlocksOrder) {
    const ObstacleCase cases[] = {
        {"Ball Obstacle", false, 0, "lost first: no throw, no push"},
        {"Hydrant", false, 0, "lost first: no throw, no push"},
        {"Pipe", true, 2, "pushed and thrown before the loss"},
    };
    for (const ObstacleCase& c : cases) {
        SCOPED_TRACE(c.why);
        // A loss leaves the state at Lose and the player off, and a push clears isTranslating, so
        // each row puts them back before it places its obstacle.
        rig.settings->state = CharacterState::Play;
        rig.player->SetActive(true);
        rig.box->SetEnabled(true);
        rig.movement->isTranslating = true;
        // ThrownBones counts whatever lies under the trash, so bones of an earlier row would be
        // added to this one's.
        for (const auto& t : trash->children()) world->Destroy(*t);
        Step();
        engine::GameObject& obstacle = Place(c.tag, std::string(c.tag) == "Ball Obstacle");
        StepPhysics();
        EXPECT_EQ(rig.settings->state, CharacterState::Lose);
        EXPECT_FALSE(rig.player->activeSelf());
        EXPECT_EQ(rig.movement->isTranslating, !c.pushed);
        EXPECT_EQ(ThrownBones(), c.thrown);
        world->Destroy(obstacle);
        Step();
    }
}

// One row of the knock table. The dog's x is compared with 2 and not with the track's middle,
// hence the row at 1.5, which is right of 0 but still sends the ball left.
struct BallCase {
    float dogX;
    float expectedVx;  // sign of the ball's velocity after its first dynamic step
    const char* why;
};

TEST_F(InteractionsTest, BallIsKnockedAwayByTheSideOfXTwo) {
    const BallCase cases[] = {
        {2.5f, 1.0f, "right of 2: towards +x"},
        {2.0f, 0.0f, "exactly 2: no impulse"},
        {1.5f, -1.0f, "left of 2 (even at positive x): towards -x"},
    };
    for (const BallCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Enough bones to survive the hit, which would otherwise end the run.
        rig.damage->boneCount = 5;
        rig.box->SetEnabled(true);
        // A parent to be detached from: without it the check for no parent would pass even if the
        // hit did nothing.
        engine::GameObject& parent = world->CreateObject("Section");
        glm::vec3 at = Pos(rig.collider);
        at.x = c.dogX;
        rig.collider->transform().SetPosition(at);
        engine::GameObject& ball = PlaceAt("Ball Obstacle", at, true);
        ball.AddComponent<engine::SphereCollider>()->SetIsTrigger(false);
        ball.GetComponent<engine::Rigidbody>()->SetUseGravity(false);
        ball.SetParent(&parent, true);
        // The ball's first box is its trigger; the late step must not move the dog's box away.
        rig.parts->SetEnabled(false);
        // This step delivers the contact, which frees the ball from its parent and makes it solid
        // and dynamic. Its velocity is read after one more step, the first in which it moves as a
        // dynamic body.
        StepPhysics();
        EXPECT_EQ(ball.parent(), nullptr);
        EXPECT_FALSE(ball.GetComponent<engine::BoxCollider>()->isTrigger());
        auto* body = ball.GetComponent<engine::Rigidbody>();
        EXPECT_FALSE(body->isKinematic());
        StepPhysics();
        const float vx = body->velocity().x;
        if (c.expectedVx == 0.0f) {
            EXPECT_FLOAT_EQ(vx, 0.0f);
        } else {
            // The product is positive when the signs agree, so one check serves both sides: the
            // speed must be above 1 in the expected direction.
            EXPECT_GT(vx * c.expectedVx, 1.0f);
        }
        world->Destroy(ball);
        world->Destroy(parent);
        rig.parts->SetEnabled(true);
        // 70 frames outlast the 1 s ghost time, so the dog's collider is on again for the next
        // row.
        Step(70);  // the grace period ends
    }
}

// The stop is pinned to the frame: still on 119 frames after the hit, off at 120, which is 2 s.
// The second half repeats the hit with no bones and waits 300 frames, well past that point.
TEST_F(InteractionsTest, HydrantWaterStopsAfterTwoSecondsUnlessTheHitLostTheRun) {
    rig.damage->boneCount = 2;
    engine::GameObject& hydrant = Place("Hydrant");
    auto* water = hydrant.AddComponent<PopWater>();
    water->waterParticle = hydrant.AddComponent<engine::ParticleSystem>();
    StepPhysics();
    EXPECT_TRUE(water->waterParticle->IsEmitting());
    Step(119);
    EXPECT_TRUE(water->waterParticle->IsEmitting());
    Step(1);
    EXPECT_FALSE(water->waterParticle->IsEmitting()) << "stopped 2 s after the hit";

    world->Destroy(hydrant);
    // Waits out the ghost time of the first hit; while the dog's collider is off, the second
    // hydrant would get no contact.
    Step(80);
    rig.damage->boneCount = 0;
    engine::GameObject& second = Place("Hydrant");
    auto* lost = second.AddComponent<PopWater>();
    lost->waterParticle = second.AddComponent<engine::ParticleSystem>();
    StepPhysics();
    ASSERT_EQ(rig.settings->state, CharacterState::Lose);
    Step(300);
    EXPECT_TRUE(lost->waterParticle->IsEmitting()) << "the lost run leaves the water on";
}

struct ClampCase {
    const char* tag;
    ClampState clamp;
};

TEST_F(InteractionsTest, TunnelObjectsSetTheClampState) {
    const ClampCase cases[] = {
        {"DisableInput", ClampState::InTunnels},
        {"TunnelWallRight", ClampState::OutTunnelRight},
        {"TunnelWallLeft", ClampState::OutTunnelLeft},
        {"TunnelWallBigRight", ClampState::OutTunnelBigRight},
        {"TunnelWallBigLeft", ClampState::OutTunnelBigLeft},
        {"TunnelExit", ClampState::OnRunning},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // A state that no row expects, so a contact that changes nothing fails in every row.
        rig.settings->_clampState = ClampState::HandLeft;
        engine::GameObject& o = Place(c.tag);
        StepPhysics();
        EXPECT_EQ(rig.settings->_clampState, c.clamp);
        // Removed before the next row, so that its contact is the only one that can set the state.
        world->Destroy(o);
        Step();
    }
}

TEST_F(InteractionsTest, DisableInputSnapsTheBackRigToItsX) {
    glm::vec3 at = Pos(rig.collider);
    // Off to the side by 0.7, yet the box of size 2 still reaches the dog. The back rig must land
    // on the object's x, which now differs from the dog's.
    at.x += 0.7f;
    PlaceAt("DisableInput", at);
    StepPhysics();
    EXPECT_FLOAT_EQ(X(rig.backRig), at.x);
}

// Both scales overshoot for 0.1 s and settle by 0.2 s: the tunnel goes to 1.2 and back to 1, the
// ring to 1.7 and then 1.5.
TEST_F(InteractionsTest, TunnelShowsAndPopsBackToOneRingSettlesAtOneAndAHalf) {
    engine::GameObject& tunnel = Place("Tunnel");
    auto* mesh = tunnel.AddComponent<engine::MeshRenderer>();
    mesh->SetEnabled(false);
    engine::GameObject& ring = Place("OuterRing");
    StepPhysics();
    EXPECT_TRUE(mesh->enabled());
    Step(6);
    EXPECT_FLOAT_EQ(tunnel.transform().localScale().x, 1.2f);
    EXPECT_FLOAT_EQ(ring.transform().localScale().x, 1.7f);
    Step(6);
    EXPECT_FLOAT_EQ(tunnel.transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(ring.transform().localScale().x, 1.5f);
}

TEST_F(InteractionsTest, FinalEndsTheRunAndSwitchesTheDogsColliderOff) {
    rig.settings->state = CharacterState::Lose;  // the finish overwrites a loss
    rig.damage->boneCount = 2;
    Place("Final");
    StepPhysics();
    EXPECT_EQ(rig.settings->state, CharacterState::End);
    EXPECT_FALSE(rig.box->enabled());
    EXPECT_TRUE(endPlayer->activeSelf());
    EXPECT_FALSE(followCam->gameObject().activeSelf());
    EXPECT_TRUE(endCam->gameObject().activeSelf());
    EXPECT_FALSE(gameLight->activeSelf());
    EXPECT_TRUE(endLight->activeSelf());

    // Put right on the dog's collider, where it would be counted if the collider were still on.
    Place("Bone");
    StepPhysics();
    EXPECT_EQ(rig.damage->boneCount, 2) << "nothing reaches the dog after the finish";
    Step(36);
    EXPECT_EQ(eb->boneResult, 2) << "the rise starts 0.6 s after the finish";
}

/// The renderers of the running dog that would be drawn now.
std::vector<engine::Renderer*> Drawn(engine::GameObject& object) {
    // Walks the whole tree without looking at active flags and leaves it to visible() to say what
    // is drawn. The walk is a std::function because a lambda cannot call itself by name.
    std::vector<engine::Renderer*> drawn;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* r = dynamic_cast<engine::Renderer*>(c.get()); r && r->visible())
                drawn.push_back(r);
        }
        for (const auto& child : o.children()) walk(*child);
    };
    walk(object);
    return drawn;
}

// The end figure takes the running dog's place: from the frame it shows, nothing of the
// running dog is drawn, while what was under way goes on: a dropping's shrink ends and lowers
// the count the rise reads 0.6 s later.
TEST_F(InteractionsTest, TheRunningDogHidesWhenTheEndFigureShowsAndItsShrinkGoesOn) {
    // Count and length match, 3 + 3 bones = 6. The shrink takes both one step down, to 5 long and
    // 2 bones, and the rise must read that 2 and not the 3 held at the finish.
    rig.damage->boneCount = 3;
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 6.0f});
    rig.food->SpawnFood();  // a piece on its way through the body
    Step();
    // Shows that four things are drawn beforehand; without this the empty list later could pass
    // for the wrong reason.
    ASSERT_EQ(Drawn(*rig.player).size(), 4u) << "body, head, butt and the food piece";
    rig.damage->LoseScalePoop();  // a dropping: 0.1 s of shrink still to run
    Place("Final");
    StepPhysics();
    ASSERT_TRUE(endPlayer->activeSelf());
    EXPECT_TRUE(rig.ui->isHidden);
    EXPECT_TRUE(Drawn(*rig.player).empty()) << "nothing of the running dog in the same frame";
    EXPECT_EQ(rig.food->_foodStore.size(), 1u) << "the food piece is hidden, not gone";
    EXPECT_TRUE(rig.player->activeSelf()) << "only the renderers go";

    Step(36);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 5.0f) << "the shrink ended";
    EXPECT_EQ(eb->boneResult, 2) << "the rise read the count the shrink left";
    EXPECT_TRUE(Drawn(*rig.player).empty());
}

// Hidden during a hit's ghost time: the blink's material swaps do not bring the dog back, and
// the collider the hit switched off comes back when the ghost time ends.
TEST_F(InteractionsTest, TheHiddenDogStaysHiddenThroughABlinkAndItsColliderComesBack) {
    rig.damage->boneCount = 2;
    // Starts the ghost time without an obstacle, and the end figure shows in the same frame, so
    // the whole blink runs on a dog already hidden.
    push->PushPlayer();
    eb->ActivateEndPlayer();
    EXPECT_FALSE(rig.box->enabled());
    // Half a second in, the blink is still under way; 31 more frames make 61, just past its 1 s
    // end.
    Step(30);
    EXPECT_TRUE(Drawn(*rig.player).empty());
    Step(31);
    EXPECT_TRUE(rig.box->enabled()) << "back after the 1 s ghost time";
    EXPECT_FALSE(rig.ui->isTransparent) << "the blink ran to its end";
    EXPECT_TRUE(Drawn(*rig.player).empty());
}

TEST_F(InteractionsTest, ThrownBoneIsCollectedBySolidCollisionWithoutEffectOrPoint) {
    // Made above the dog so that it falls onto it. The template's sphere is not a trigger, so this
    // goes through the solid collision path, unlike the trigger box of Place("Bone").
    const engine::Ref<engine::GameObject> bone(&world->Instantiate(
        *thrownBone, Pos(rig.collider) + glm::vec3(0, 1.2f, 0), glm::quat(1, 0, 0, 0)));
    // Ends as soon as the bone is gone and gives up after 60 physics steps, so a bone that misses
    // fails the check below and does not hang the test.
    for (int i = 0; i < 60 && bone && !bone->IsDestroyed(); ++i) StepPhysics();
    EXPECT_TRUE(!bone || bone->IsDestroyed()) << "the thrown bone is collected";
    EXPECT_EQ(rig.damage->boneCount, 1);
    EXPECT_EQ(rig.food->_foodStore.size(), 1u);
    EXPECT_EQ(CountNamed("BoneParticle"), 0);
    EXPECT_EQ(score->_score, 0);
}

TEST_F(InteractionsTest, PoopFlashesShrinksOneStepAndSwitchesItsColliderOff) {
    rig.damage->boneCount = 2;
    // Length 5 fits the 2 bones carried (3 + 2), so one step of shrink gives 4 and a count of 1.
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 5.0f});
    engine::GameObject& poop = Place("Poop");
    auto* crush = poop.AddComponent<engine::AnimationController>();
    // The Crushed state is there so that the contact's trigger has a visible result to check at
    // the end.
    crush->AddState("Idle", engine::AnimationClip{});
    crush->AddState("Crushed", engine::AnimationClip{});
    crush->AddTransition("", "Poop Crush", "Crushed");
    StepPhysics();
    EXPECT_FALSE(poop.GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_EQ(CountNamed("PoopSplash"), 1);
    EXPECT_EQ(CountNamed("PoopSplat"), 1);
    EXPECT_EQ(rig.damage->boneCount, 2) << "the count drops when the shrink ends";
    Step(6);
    EXPECT_EQ(rig.damage->boneCount, 1);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 4.0f);
    EXPECT_EQ(crush->CurrentState(), "Crushed");
}

// Three stages on one dog: a hand volume without a HandBehaviour does nothing, one set to Left
// squeezes out a food piece and slows the food, and leaving it restores the speed and restarts the
// steering.
TEST_F(InteractionsTest, HandSqueezesOnlyInAHandStateAndLeavingResetsTheSteering) {
    engine::GameObject& idle = PlaceHand();
    StepPhysics();
    EXPECT_TRUE(rig.food->_foodStore.empty()) << "OnRunning: no squeeze";
    // Gone before the real hand is placed, since both volumes would cover the dog at the same
    // spot.
    world->Destroy(idle);
    Step();

    engine::GameObject& hand = PlaceHand();
    hand.AddComponent<HandBehaviour>()->handState = HandDirection::Left;
    Press(300.0f, 700.0f);
    StepPhysics();
    EXPECT_FLOAT_EQ(rig.food->_foodSpeed, 1.05f);
    EXPECT_EQ(rig.food->_foodStore.size(), 1u);
    MoveTo(420.0f, 650.0f);
    Step();
    Release();
    Step();
    // 30 units ahead is far outside the hand's depth of 2, so the next physics step ends the
    // contact.
    hand.transform().SetPosition(Pos(rig.collider) + glm::vec3(0, 0, 30));
    StepPhysics();
    EXPECT_FLOAT_EQ(rig.food->_foodSpeed, 1.5f);
    // The steering restarts from the last pointer position, (420, 650), and not from the first
    // press at (300, 700), so old drag distance is not carried out of the hand.
    EXPECT_FLOAT_EQ(rig.swerve->_startPos.x, 420.0f);
    EXPECT_FLOAT_EQ(rig.swerve->_deltaPos.y, 650.0f);
}

}  // namespace
}  // namespace game_test

// Damage, thrown bones and the push-back, driven through their operations.

#include "hazards/hazard_rig.h"

#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace game_test {
namespace {

using DamageTest = HazardRigTest;

TEST_F(DamageTest, ObstacleWithNoBoneLosesAtOnce) {
    rig.settings->state = CharacterState::Play;
    std::vector<std::string> heard;
    engine::AudioSystem::Of(*world).mixer().SetPlayObserver(
        [&](std::string_view name) { heard.emplace_back(name); });
    rig.damage->LoseScale();
    // The observer writes into the local vector by reference, so it has to come off before that
    // vector goes out of scope.
    engine::AudioSystem::Of(*world).mixer().SetPlayObserver(nullptr);
    EXPECT_EQ(heard, std::vector<std::string>{"lose"}) << "the lose sting";
    EXPECT_EQ(rig.settings->state, CharacterState::Lose);
    EXPECT_EQ(rig.damage->boneCount, 0);
    EXPECT_FALSE(rig.player->activeSelf());
    EXPECT_FALSE(followCam->follow) << "the follow camera lets go";
    EXPECT_EQ(CountNamed("DeathSplash"), 1);
    rig.damage->SpawnBones();
    EXPECT_EQ(ThrownBones(), 0) << "no bones are thrown once the run is lost";
}

TEST_F(DamageTest, ObstacleWithThreeBonesShrinksOverHalfASecondThenClearsTheCount) {
    rig.damage->boneCount = 3;
    // Each bone is worth one unit of length, so a count of 3 goes with a body of 3 + 3 = 6.
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 6.0f});
    rig.damage->LoseScale();
    rig.damage->SpawnBones();
    EXPECT_EQ(ThrownBones(), 2) << "thrown whatever the count";
    // 29 frames are about 0.483 s, one frame short of the half second. The count must still be
    // whole here, because it is cleared when the shrink ends, not when the hit lands.
    Step(29);
    EXPECT_EQ(rig.damage->boneCount, 3);
    EXPECT_GT(rig.body->transform().localScale().z, 3.0f);
    Step(1);
    EXPECT_EQ(rig.damage->boneCount, 0);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 3.0f);
    EXPECT_EQ(rig.settings->state, CharacterState::Idle);
}

TEST_F(DamageTest, AShrinkFinishesTheRunningGrowthFirst) {
    rig.damage->CollectBoneCount();
    rig.damage->CollectBoneCount();
    rig.parts->DogGrowth();  // 3 -> 5 over 0.1 s
    // Two frames are about 0.033 s of the 0.1 s growth, so the hit lands while the body is still
    // between 3 and 5.
    Step(2);
    rig.damage->LoseScale();
    Step(30);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 3.0f) << "back at the start length";
    EXPECT_EQ(rig.damage->boneCount, 0);
}

TEST_F(DamageTest, DroppingsNeverTakeTheCountOrTheBodyBelowTheStart) {
    rig.damage->LoseScalePoop();
    Step(10);
    EXPECT_EQ(rig.damage->boneCount, 0) << "no bone: nothing happens";
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 3.0f);

    rig.damage->boneCount = 1;
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    rig.damage->LoseScalePoop();
    Step(2);
    // The count drops only when a shrink ends, so this second call still sees one bone. The two
    // together must stop at 0 bones and length 3, not reach -1 and 2.
    rig.damage->LoseScalePoop();  // within the first shrink: both tested against 1
    Step(10);
    EXPECT_EQ(rig.damage->boneCount, 0);
    EXPECT_FLOAT_EQ(rig.body->transform().localScale().z, 3.0f);
}

TEST_F(DamageTest, ThrownBonesFlySidewaysUpTwoAndForwardTwoOrThreeAndGoAfterFourSeconds) {
    rig.damage->SpawnBones();
    ASSERT_EQ(ThrownBones(), 2);
    std::vector<engine::GameObject*> bones;
    for (const auto& c : trash->children()) bones.push_back(c.get());
    EXPECT_FLOAT_EQ(Pos(bones[0]).y, Pos(rig.body).y + 2.0f);
    StepPhysics();
    const glm::vec3 left = bones[0]->GetComponent<engine::Rigidbody>()->velocity();
    const glm::vec3 right = bones[1]->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_LT(left.x, 0.0f);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_GT(left.z, 0.0f);
    Step(240 - static_cast<int>(Frame() % 1));
    while (ThrownBones() > 0 && Frame() < 400) Step();
    // The loop above gives up at frame 400, so bones that stay in the scene fail this bound
    // instead of hanging the test. The bound is the four seconds, 240 frames, with a few frames to
    // spare.
    EXPECT_LE(Frame(), 2u + 240u + 2u);
}

TEST_F(DamageTest, CollectBoneCountReturnsTheCountBefore) {
    rig.damage->boneCount = 4;
    EXPECT_FLOAT_EQ(rig.damage->CollectBoneCount(), 4.0f);
    EXPECT_EQ(rig.damage->boneCount, 5);
}

TEST_F(DamageTest, PushBackMovesBackIdlesTheLegsAndGivesAGracePeriod) {
    rig.settings->state = CharacterState::Play;
    const float z = Pos(rig.player).z;
    push->PushPlayer();
    EXPECT_FALSE(rig.movement->isTranslating);
    EXPECT_FALSE(rig.box->enabled());
    Step();
    EXPECT_EQ(rig.backLeg->CurrentState(), "Idle");
    // With the step before it this makes 17 frames, about 0.283 s, the last frame on which the
    // slide still holds the run back.
    Step(16);
    EXPECT_FALSE(rig.movement->isTranslating);
    Step(1);  // 18 frames: 0.3 s
    EXPECT_FLOAT_EQ(Pos(rig.player).z, z - 5.0f);
    EXPECT_TRUE(rig.movement->isTranslating) << "the run resumes when the slide ends";
    Step(1);
    EXPECT_EQ(rig.backLeg->CurrentState(), "Run");
    Step(40);  // frame 60 after the hit
    EXPECT_FALSE(rig.box->enabled());
    // The steps since the push add up to 1 + 16 + 1 + 1 + 40 + 1 = 60, exactly one second. The
    // grace period therefore counts from the push itself; counted from the end of the slide it
    // would last until frame 78.
    Step(1);
    EXPECT_TRUE(rig.box->enabled()) << "back on after ghostTime (1 s)";
}

TEST_F(DamageTest, PushBackIsRefusedOnceTheRunIsLost) {
    rig.settings->state = CharacterState::Lose;
    const float z = Pos(rig.player).z;
    push->PushPlayer();
    // 30 frames outlast the 18 of a slide, so a push that had been accepted would show in the
    // position by now.
    Step(30);
    EXPECT_FLOAT_EQ(Pos(rig.player).z, z);
    EXPECT_TRUE(rig.box->enabled());
    EXPECT_FLOAT_EQ(rig.ui->_lerp, 0.0f) << "no flash";
}

}  // namespace
}  // namespace game_test

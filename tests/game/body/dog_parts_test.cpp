// The stretchable body: head, butt and collider placed on the reference points in every
// late frame, and the growth after a bone.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dog_rig.h"

namespace game_test {
namespace {

class DogPartsTest : public DogRigTest {
protected:
    void ExpectPlacedOnThePoints() {
        const glm::vec3 rear = Pos(rig.rearPoint);
        const glm::vec3 front = Pos(rig.frontPoint);
        const DogParts& p = *rig.parts;
        EXPECT_NEAR(front.z - rear.z, rig.box->size().z, 1e-5f);
        EXPECT_EQ(1.2f, rig.box->size().x) << "only the length is set";
        EXPECT_EQ(1.0f, rig.box->size().y);
        const glm::vec3 butt = Pos(rig.butt);
        EXPECT_NEAR(rear.x, butt.x, 1e-5f);
        EXPECT_NEAR(rear.y, butt.y, 1e-5f);
        EXPECT_NEAR(rear.z - p.offsetBackward, butt.z, 1e-5f);
        const glm::vec3 head = Pos(rig.head);
        EXPECT_NEAR(front.x, head.x, 1e-5f);
        EXPECT_NEAR(front.y + p.offsetForwardY, head.y, 1e-5f);
        EXPECT_NEAR(front.z + p.offsetForward, head.z, 1e-5f);
        const glm::vec3 collider = Pos(rig.collider);
        EXPECT_NEAR(rear.x, collider.x, 1e-5f);
        EXPECT_NEAR(rear.y + p.colliderOffset, collider.y, 1e-5f);
        EXPECT_NEAR(rear.z + rig.box->size().z * 0.5f, collider.z, 1e-5f);
    }
};

TEST_F(DogPartsTest, PointsFourApartGiveAFourLongBoxTwoAheadAndHalfAboveTheRearPoint) {
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    Step();
    const glm::vec3 rear = Pos(rig.rearPoint);
    EXPECT_NEAR(4.0f, rig.box->size().z, 1e-6f);
    EXPECT_NEAR(rear.z + 2.0f, Pos(rig.collider).z, 1e-6f);
    EXPECT_NEAR(rear.y + 0.5f, Pos(rig.collider).y, 1e-6f);
    EXPECT_EQ(glm::vec3(1.0f), rig.head->transform().localScale())
        << "the stretch stays in the body";
    EXPECT_EQ(glm::vec3(1.0f), rig.butt->transform().localScale());
}

// The dog runs, the finger drags the back rig away and the forward rig swings after it, and
// a bone lengthens the body: every frame ends with the parts on the points of that frame.
TEST_F(DogPartsTest, HeadButtAndColliderFollowThePointsInEveryLateFrame) {
    const glm::quat turned = glm::angleAxis(0.3f, glm::vec3(0.0f, 1.0f, 0.0f));
    rig.head->transform().SetLocalRotation(turned);
    Press(540.0f);
    for (int frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame <= 10) MoveTo(540.0f + 20.0f * static_cast<float>(frame));
        if (frame == 12) {
            rig.damage->boneCount = 2;
            rig.parts->DogGrowth();
        }
        Step();
        ExpectPlacedOnThePoints();
    }
    EXPECT_GT(Pos(rig.player).z, 5.0f) << "the dog ran";
    EXPECT_NE(X(rig.rearPoint), X(rig.frontPoint)) << "the body bent";
    EXPECT_NEAR(5.0f, rig.box->size().z, 1e-5f) << "3 long at the start, 2 bones";
    EXPECT_EQ(turned, rig.head->transform().localRotation()) << "positions only";
}

struct GrowthCase {
    const char* why;
    float startLength;
    float lengthNow;  // when the growth starts (a shrink may have moved it)
    int bones;
    float target;
};

inline void PrintTo(const GrowthCase& c, std::ostream* os) {
    *os << c.why;
}

class DogGrowthTest : public DogPartsTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(DogGrowthTest, ReachesStartLengthPlusBonesInATenthOfASecond) {
    const GrowthCase& c = GetParam();
    rig.body->transform().SetLocalScale({1.0f, 1.0f, c.startLength});
    rig.parts->startScaleZ = 99.0f;  // the body's own length replaces a designer value
    Step();
    EXPECT_EQ(c.startLength, rig.parts->startScaleZ);

    rig.body->transform().SetLocalScale({1.0f, 1.0f, c.lengthNow});
    rig.damage->boneCount = c.bones;
    rig.parts->DogGrowth();     // in frame 1
    rig.damage->boneCount = 0;  // the count was read when the growth started
    Step(5);
    if (c.target != c.lengthNow) {
        EXPECT_NE(c.target, rig.body->transform().localScale().z) << "frame 6: not yet";
    }
    Step();
    const glm::vec3 scale = rig.body->transform().localScale();
    EXPECT_EQ(c.target, scale.z) << "frame 7: 0.1 s after the start";
    EXPECT_EQ(1.0f, scale.x);
    EXPECT_EQ(1.0f, scale.y);
    EXPECT_NEAR(c.target, rig.box->size().z, 1e-5f);
    Step(10);
    EXPECT_EQ(c.target, rig.body->transform().localScale().z);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DogGrowthTest,
    ::testing::Values(GrowthCase{"one unit long, three bones", 1.0f, 1.0f, 3, 4.0f},
                      GrowthCase{"the starting dog eats its first bone", 3.0f, 3.0f, 1, 4.0f},
                      GrowthCase{
                          "halfway through a shrink: aims at the count, not one more than now",
                          1.0f, 2.5f, 3, 4.0f},
                      GrowthCase{"no bones: back to the rest length", 3.0f, 3.5f, 0, 3.0f}));

TEST_F(DogPartsTest, ABoneDuringARunningShrinkGrowsToTheCountOfThatMoment) {
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    Step();
    rig.body->transform().SetLocalScale({1.0f, 1.0f, 4.0f});
    rig.damage->boneCount = 3;
    // An obstacle's shrink: back to the start length over 0.5 s; the count drops at its end.
    engine::TweenSystem::Of(*world).LocalScaleAxis(*rig.body, 2, 1.0f, 0.5f);
    Step(6);
    rig.damage->boneCount = 4;
    rig.parts->DogGrowth();
    Step(6);
    EXPECT_EQ(5.0f, rig.body->transform().localScale().z);
}

}  // namespace
}  // namespace game_test

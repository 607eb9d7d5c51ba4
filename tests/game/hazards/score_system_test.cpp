// Hearts and score: points per tunnel and bone, and every 5th physics step in a hand.

#include "hazards/hazard_rig.h"

namespace game_test {
namespace {

using ScoreTest = HazardRigTest;

// Both objects are touched within a single physics step, so one step brings the score to 2 and
// hangs both hearts under the canvas.
TEST_F(ScoreTest, ATunnelAndABoneGiveTwoPointsAndTwoHearts) {
    Place("Tunnel").AddComponent<engine::MeshRenderer>();
    Place("Bone");
    StepPhysics();
    EXPECT_EQ(score->_score, 2);
    EXPECT_EQ(label->text, "2");
    EXPECT_EQ(canvas->gameObject().children().size(), 3u + 2u)
        << "icon, target, label and 2 hearts";
    // The icon's pulse is sampled at 15 and 30 steps, that is 0.25 s and 0.5 s at 60 steps a
    // second: 0.55 at the first, 0.45 at the second. One step more and the hearts are gone.
    Step(15);
    EXPECT_FLOAT_EQ(heartIcon->transform().localScale().x, 0.55f);
    Step(15);
    EXPECT_FLOAT_EQ(heartIcon->transform().localScale().x, 0.45f);
    Step(1);
    EXPECT_EQ(canvas->gameObject().children().size(), 3u) << "hearts go after 0.5 s";
}

struct HandCase {
    int steps;
    int points;
    int squeezes;
};

TEST_F(ScoreTest, AHandScoresEveryFifthStepAndSqueezesEveryTenth) {
    // Points are steps / 5 and squeezes steps / 10, both rounded down: 23 steps give 4 and 2.
    const HandCase cases[] = {{4, 0, 0}, {10, 2, 1}, {23, 4, 2}};
    // The score runs on through the cases, so each one is measured from the total the last one
    // left.
    int before = 0;
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.steps);
        engine::GameObject& hand = PlaceHand();
        auto* h = hand.AddComponent<HandBehaviour>();
        h->heartPos = &world->CreateObject("HeartPos", &hand);
        int squeezes = 0;
        for (int i = 0; i < c.steps; ++i) {
            StepPhysics();
            // The particles alive are compared with the squeezes counted so far, so the second
            // squeeze shows only while the first particle still exists.
            squeezes += CountNamed("SqueezeParticle") > squeezes ? 1 : 0;
            EXPECT_EQ(score->frameCounter, i + 1);
        }
        EXPECT_EQ(score->_score - before, c.points);
        EXPECT_EQ(squeezes, c.squeezes);
        hand.transform().SetPosition(Pos(rig.collider) + glm::vec3(0, 0, 30));
        StepPhysics();
        EXPECT_EQ(score->frameCounter, 0) << "leaving the hand starts the count again";
        before = score->_score;
        world->Destroy(hand);
        Step(70);  // effects gone
    }
}

TEST_F(ScoreTest, AHandWithoutHandBehaviourCountsNothing) {
    PlaceHand();
    for (int i = 0; i < 10; ++i) StepPhysics();
    EXPECT_EQ(score->frameCounter, 0);
    EXPECT_EQ(score->_score, 0);
    EXPECT_EQ(label->text, "0") << "the label keeps its text until the first point";
}

}  // namespace
}  // namespace game_test

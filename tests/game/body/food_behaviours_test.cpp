// Food passage: pieces made at the mouth, carried by "Player", moved down the "Spline" path
// and popped off at 0.2; hidden while the dog is transparent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "dog_rig.h"

namespace game_test {
namespace {

class FoodTest : public DogRigTest {
protected:
    engine::GameObject* Piece(std::size_t i) const { return rig.food->_foodStore.at(i).Get(); }
    static engine::SplineFollower* Follower(const engine::GameObject* piece) {
        return piece->GetComponent<engine::SplineFollower>();
    }
    void SetTemplatePercent(float percent) {
        rig.foodTemplate->GetComponent<engine::SplineFollower>()->percent = percent;
    }
};

TEST_F(FoodTest, APieceIsMadeAtTheMouthCarriedByThePlayerAndPutOnTheSplinePath) {
    rig.head->transform().SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)));
    rig.settings->state = CharacterState::Play;
    Step(3);
    const glm::vec3 mouth = Pos(rig.head);
    rig.food->SpawnFood();

    ASSERT_EQ(1u, rig.food->_foodStore.size());
    engine::GameObject* piece = Piece(0);
    ASSERT_NE(nullptr, piece);
    EXPECT_EQ(rig.player, piece->parent());
    const glm::vec3 at = Pos(piece);
    EXPECT_NEAR(mouth.x, at.x, 1e-5f);
    EXPECT_NEAR(mouth.y, at.y, 1e-5f);
    EXPECT_NEAR(mouth.z, at.z, 1e-5f);
    const glm::quat turn = piece->transform().rotation();
    EXPECT_NEAR(1.0f, std::abs(turn.w), 1e-6f) << "made unrotated, whatever the head's turn";
    EXPECT_EQ(glm::vec3(0.5f), piece->transform().localScale()) << "the template's size";
    EXPECT_EQ(rig.path, Follower(piece)->path.Get());
    EXPECT_EQ(1.0f, Follower(piece)->Percent()) << "the template's percent";

    rig.food->SqueezeDog();  // the same piece again
    ASSERT_EQ(2u, rig.food->_foodStore.size());
    EXPECT_EQ(rig.player, Piece(1)->parent());
    EXPECT_EQ(rig.path, Follower(Piece(1))->path.Get());
}

struct TravelCase {
    const char* why;
    float startPercent;
    float speed;
    int popFrame;  // the frame of the first pop, counted from the frame the piece was made in;
                   // 0: it never pops
};
inline void PrintTo(const TravelCase& c, std::ostream* os) {
    *os << c.why;
}

class FoodTravelTest : public FoodTest, public ::testing::WithParamInterface<TravelCase> {};

// Made in frame 1: the piece moves speed × 1/60 down the path in every later frame, sits on
// the path at its percent, pops from the first frame at or below 0.2, leaves the list 0.1 s
// later and is destroyed one frame after that (0.01 s, counted like a wait).
TEST_P(FoodTravelTest, MovesDownThePathAndPopsOffAtTwoTenths) {
    const TravelCase& c = GetParam();
    SetTemplatePercent(c.startPercent);
    rig.food->_foodSpeed = c.speed;
    Step();
    rig.food->SpawnFood();
    const engine::Ref<engine::GameObject> piece = Piece(0);
    engine::SplineFollower* follower = Follower(piece.Get());

    const int lastFrame = c.popFrame > 0 ? 1 + c.popFrame + 6 : 120;
    float percent = c.startPercent;
    float scale = 0.5f;
    for (int frame = 2; frame <= lastFrame; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        Step();
        ASSERT_TRUE(piece);
        percent = std::max(0.0f, percent - static_cast<float>(kFrame) * c.speed);
        EXPECT_NEAR(percent, follower->Percent(), 1e-5f);
        const glm::vec3 onPath = rig.path->Position(follower->Percent());
        EXPECT_NEAR(onPath.z, Pos(piece.Get()).z, 1e-4f);
        const float nowScale = piece->transform().localScale().x;
        const bool popping = c.popFrame > 0 && frame > 1 + c.popFrame;
        if (popping) {
            EXPECT_GT(nowScale, 0.5f) << "the pop grows the piece";
            EXPECT_GE(nowScale, scale);
            EXPECT_LE(nowScale, 1.0f);
        } else {
            EXPECT_EQ(0.5f, nowScale);
        }
        scale = nowScale;
        const bool removed = c.popFrame > 0 && frame == lastFrame;
        EXPECT_EQ(removed ? 0u : 1u, rig.food->_foodStore.size());
    }
    if (c.popFrame == 0) return;
    EXPECT_TRUE(piece) << "destroyed 0.01 s after leaving the list, not at once";
    Step();
    EXPECT_FALSE(piece);
    EXPECT_TRUE(rig.food->_foodStore.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FoodTravelTest,
    ::testing::Values(
        // About 0.53 s: 32 steps of 0.025 would land on 0.2, but in 32-bit floats (a step
        // is 0.025000002) they leave 0.2000004, so the 33rd frame is the first at or below.
        TravelCase{"from the front at the hands' after-speed", 1.0f, 1.5f, 33},
        TravelCase{"made below 0.2: pops at its first move", 0.15f, 1.5f, 1},
        TravelCase{"made exactly at 0.2 with no speed: pops at once", 0.2f, 0.0f, 1},
        TravelCase{"no speed: stays and is never removed", 1.0f, 0.0f, 0}));

TEST_F(FoodTest, AnotherPieceGivesEveryStoredPieceThePathAgainAndTheOlderKeepMoving) {
    rig.food->_foodSpeed = 0.6f;
    Step();
    rig.food->SpawnFood();
    engine::GameObject* first = Piece(0);
    Step(5);
    Follower(first)->path = nullptr;  // as if the path had been swapped meanwhile
    const float before = Follower(first)->Percent();
    rig.food->SpawnFood();
    ASSERT_EQ(2u, rig.food->_foodStore.size());
    EXPECT_EQ(first, Piece(0)) << "kept in order of creation";
    EXPECT_EQ(rig.path, Follower(first)->path.Get());
    EXPECT_EQ(rig.path, Follower(Piece(1))->path.Get());
    Step(5);
    EXPECT_NEAR(before - 5.0f * 0.01f, Follower(first)->Percent(), 1e-5f);
    EXPECT_NEAR(1.0f - 5.0f * 0.01f, Follower(Piece(1))->Percent(), 1e-5f);
}

// The piece draws itself exactly when its per-frame step last saw the dog opaque, and it
// keeps moving while hidden.
TEST_F(FoodTest, PiecesHideWhileTheDogIsTransparentAndKeepMoving) {
    rig.food->_foodSpeed = 0.3f;
    Step();
    rig.food->SpawnFood();
    engine::GameObject* piece = Piece(0);
    auto* renderer = piece->GetComponent<engine::MeshRenderer>();
    rig.ui->DogTransparent();
    int hiddenFrames = 0;
    float percent = Follower(piece)->Percent();
    for (int frame = 2; frame <= 70; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const bool transparentBefore = rig.ui->isTransparent;
        Step();
        EXPECT_EQ(!transparentBefore, renderer->visible());
        if (!renderer->visible()) ++hiddenFrames;
        EXPECT_LT(Follower(piece)->Percent(), percent) << "moving, hidden or not";
        percent = Follower(piece)->Percent();
    }
    EXPECT_EQ(30, hiddenFrames) << "three transparent sixths of the blink, 10 frames each";
    EXPECT_TRUE(renderer->visible());
}

TEST_F(FoodTest, AMissingPlayerOrSplineIsReportedAndStopsTheMaking) {
    Step();
    rig.spline->SetName("Path");
    rig.food->SpawnFood();
    EXPECT_EQ(std::vector<std::string>{"FoodBehaviours: there is no object named \"Spline\" "
                                       "with a path for the food"},
              TakeLog());
    ASSERT_EQ(1u, rig.food->_foodStore.size()) << "stored and carried, but on no path";
    EXPECT_EQ(rig.player, Piece(0)->parent());
    EXPECT_FALSE(Follower(Piece(0))->path);

    rig.player->SetName("Dog");
    rig.food->SpawnFood();
    EXPECT_EQ(std::vector<std::string>{"FoodBehaviours: there is no object named \"Player\" "
                                       "to carry the food"},
              TakeLog());
    EXPECT_EQ(1u, rig.food->_foodStore.size()) << "the new piece is left where it was made";
    Step(3);
    EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace game_test

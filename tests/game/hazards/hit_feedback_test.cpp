// What a hit shows: a knock-back flashes the obstacle (on its own copies of its materials)
// and shows the steer-away cue for the ghost time, on the side away from the obstacle or,
// at the track's edge, the other way; the hit that loses the run shows neither and names
// what ended it.

#include "game/hazards/hit_feedback.h"

#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/renderer.h"
#include "hazards/hazard_rig.h"

namespace game_test {
namespace {

class HitFeedbackTest : public HazardRigTest {
protected:
    HitFeedbackTest() {
        engine::World& w = *world;
        cue = &w.CreateObject("Steer Cue", &canvas->gameObject());
        cueLabel = cue->AddComponent<engine::Label>();
        cue->SetActive(false);
        // Before the contact dispatcher, as on the shipped dog: the rig's Interactions goes
        // and a copy of it comes after.
        const Interactions dispatcher = *interactions;
        world->Destroy(*interactions);
        hits = rig.collider->AddComponent<HitFeedback>();
        interactions = rig.collider->AddComponent<Interactions>(dispatcher);
        hits->_ds = rig.damage;
        hits->_ui = rig.ui;
        hits->follow = rig.collider;
        hits->cue = cue;
        hits->cueLabel = cueLabel;
        look = &w.CreateAsset<engine::Material>("materials/look");
        look->emission = engine::Color::FromHex(0x102030);
        rig.settings->state = CharacterState::Play;
        Step();
    }

    /// An obstacle `dx` units beside the dog's collider, drawn with the shared look.
    engine::GameObject& Obstacle(const std::string& tag, float dx) {
        engine::GameObject& o =
            PlaceAt(tag, Pos(rig.collider) + glm::vec3(dx, 0.0f, 0.0f), tag == "Ball Obstacle");
        o.AddComponent<engine::MeshRenderer>()->SetMaterials({engine::Ref<engine::Material>(look)});
        return o;
    }
    void MoveDogTo(float x) {
        for (engine::GameObject* r : {rig.backRig, rig.forwardRig}) {
            glm::vec3 p = Pos(r);
            p.x = x;
            r->transform().SetPosition(p);
        }
        Step(2);
    }
    static engine::Color Emission(engine::GameObject& o) {
        return o.GetComponent<engine::MeshRenderer>()->sharedMaterials[0]->emission;
    }

    engine::GameObject* cue = nullptr;
    engine::Label* cueLabel = nullptr;
    HitFeedback* hits = nullptr;
    engine::Material* look = nullptr;
};

TEST_F(HitFeedbackTest, AKnockBackFlashesTheObstacleAndShowsTheWayOutForTheGhostTime) {
    const struct {
        float dogX, dx;
        std::vector<float> others;  // the rest of the row, at these x
        int side;
        const char* why;
    } rows[] = {
        {0.0f, 0.8f, {}, -1, "alone, its centre to the right: the nearer gap is on the left"},
        {0.0f, -0.8f, {}, 1, "to the left: go right"},
        {4.6f, -0.6f, {}, -1, "no room beyond it at the track's edge: back across"},
        {0.3f,
         -0.3f,
         {-2.5f, 2.0f, 4.0f},
         -1,
         "a wall: its one gap, at the far left, not away from the hit"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        rig.settings->state = CharacterState::Play;
        rig.box->SetEnabled(true);
        rig.damage->boneCount = 3;
        rig.parts->DogGrowth();  // a dog three bones long
        MoveDogTo(row.dogX);
        Step(10);
        std::vector<engine::GameObject*> wall;
        for (float x : row.others) wall.push_back(&Obstacle("Hydrant", x - row.dogX));
        engine::GameObject& obstacle = Obstacle("Hydrant", row.dx);
        StepPhysics();
        const std::uint64_t hit = world->frameCount();
        EXPECT_EQ(hits->cueSide(), row.side);
        EXPECT_TRUE(cue->activeSelf());
        EXPECT_FALSE(cueLabel->text.empty());
        EXPECT_EQ(Emission(obstacle), hits->flashColor) << "lit at the hit";
        EXPECT_EQ(look->emission, engine::Color::FromHex(0x102030))
            << "the shared material is untouched";
        Step(6);
        EXPECT_EQ(Emission(obstacle), engine::Color::FromHex(0x102030)) << "off after 0.1 s";
        Step(6);
        EXPECT_EQ(Emission(obstacle), hits->flashColor) << "on again";
        while (world->frameCount() < hit + 36) Step();
        EXPECT_EQ(Emission(obstacle), engine::Color::FromHex(0x102030))
            << "three flashes in 0.6 s, then its own look";
        while (world->frameCount() < hit + 59) Step();
        EXPECT_TRUE(cue->activeSelf()) << "beside the blink, for the ghost time";
        Step();
        EXPECT_FALSE(cue->activeSelf());
        world->Destroy(obstacle);
        for (engine::GameObject* o : wall) world->Destroy(*o);
        Step(40);  // the collider back on
    }
}

TEST_F(HitFeedbackTest, TheHitThatLosesShowsNothingAndNamesWhatEndedTheRun) {
    const struct {
        const char* tag;
        const char* reason;
    } rows[] = {
        {"Ball Obstacle", "Hit a ball with no bones"},
        {"Hydrant", "Hit a hydrant with no bones"},
        {"Pipe", "Hit a pipe with no bones"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        rig.settings->state = CharacterState::Play;
        rig.player->SetActive(true);
        rig.box->SetEnabled(true);
        rig.damage->boneCount = 0;
        Step();
        engine::GameObject& obstacle = Obstacle(row.tag, 0.5f);
        StepPhysics();
        EXPECT_EQ(rig.settings->state, CharacterState::Lose);
        EXPECT_FALSE(cue->activeSelf());
        EXPECT_EQ(Emission(obstacle), engine::Color::FromHex(0x102030));
        EXPECT_EQ(hits->LoseReason(), row.reason);
        world->Destroy(obstacle);
        Step();
    }
    rig.settings->state = CharacterState::End;
    EXPECT_EQ(hits->LoseReason(), "Reached the tower with no bones") << "the finish with none left";
}

}  // namespace
}  // namespace game_test

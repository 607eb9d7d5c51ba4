#pragma once
// The dog's rig of dog_rig.h completed with the hazards: Interactions, ScoreSystem and
// TouchHand on the dog's Collider object, PushBack on Player, the DamageSettings references,
// a ParticleManager with named effect templates, the finish rig (end figure, four point
// markers at y 0..3, three confetti, two light rigs, follow and end cameras, EndBehaviours
// hiding the dog's look when the figure shows),
// a main camera for the hearts, and a canvas with the heart icon, its target and the label.
// Level objects are made with Place(): a trigger box (with a rigid body only when asked)
// put on the dog's collider, so its contact arrives in the next physics step.

#include <string>

#include "../dog_rig.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/hazards/damage_settings.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/interactions.h"
#include "game/hazards/particle_manager.h"
#include "game/hazards/pop_water.h"
#include "game/hazards/push_back.h"
#include "game/hazards/score_system.h"
#include "game/player/hand_behaviour.h"
#include "game/player/touch_hand.h"

namespace game_test {

class HazardRigTest : public DogRigTest {
protected:
    HazardRigTest() {
        engine::World& w = *world;
        for (const char* name : {"BoneParticle", "SqueezeParticle", "PoopSplash", "PoopSplat",
                                 "DeathSplash", "HeartParticle"}) {
            effects_[name] = &w.CreateTemplate(name);
        }
        thrownBone = &w.CreateTemplate("ThrownBone");
        thrownBone->SetTag("DroppableBone");
        thrownBone->AddComponent<engine::SphereCollider>();
        thrownBone->AddComponent<engine::Rigidbody>();
        heartTemplate = &w.CreateTemplate("Heart");
        heartTemplate->AddComponent<HeartMoveToUI>();

        pm = rig.settings->gameObject().AddComponent<ParticleManager>();
        pm->boneParticle = effects_["BoneParticle"];
        pm->squeezeParticle = effects_["SqueezeParticle"];
        pm->poopSplash = effects_["PoopSplash"];
        pm->poopSplat = effects_["PoopSplat"];
        pm->playerDeathSplash = effects_["DeathSplash"];
        pm->heartParticle = effects_["HeartParticle"];
        pm->_player = rig.player;

        trash = &w.CreateObject("Trash");
        camera = &w.CreateObject("Main Camera");
        camera->transform().SetPosition({0.0f, 9.0f, -11.0f});
        camera->AddComponent<engine::CameraBrain>();

        // The finish rig.
        engine::GameObject& finish = w.CreateObject("Finish");
        endPlayer = &w.CreateObject("EndPlayer", &finish);
        endPlayer->SetActive(false);
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& p = w.CreateObject("Point" + std::to_string(i), &finish);
            p.transform().SetPosition({0.0f, static_cast<float>(i), 50.0f});
            points.push_back(&p);
        }
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& c = w.CreateObject("Confetti" + std::to_string(i), &finish);
            c.AddComponent<engine::ParticleSystem>()->playOnEnable = false;
            c.SetActive(false);
            confetti.push_back(&c);
        }
        gameLight = &w.CreateObject("GameLight", &finish);
        endLight = &w.CreateObject("EndLight", &finish);
        endLight->SetActive(false);
        followCam = w.CreateObject("FollowCam").AddComponent<engine::VirtualCamera>();
        followCam->follow = rig.head;
        engine::GameObject& endCamObject = w.CreateObject("EndCam");
        endCam = endCamObject.AddComponent<engine::VirtualCamera>();
        endCamObject.SetActive(false);
        eb = finish.AddComponent<EndBehaviours>();
        eb->endPlayer = endPlayer;
        for (auto* p : points) eb->pointPositions.emplace_back(p);
        for (auto* c : confetti) eb->_conffetis.emplace_back(c);
        eb->onGameLight = gameLight;
        eb->onEndLight = endLight;
        eb->followCam = followCam;
        eb->endCam = endCam;
        eb->_ds = rig.damage;
        eb->_ui = rig.ui;

        // The UI.
        engine::GameObject& canvasObject = w.CreateObject("Canvas");
        canvas = canvasObject.AddComponent<engine::Canvas>();
        heartIcon = &w.CreateObject("HeartIcon", &canvasObject);
        heartIcon->transform().SetLocalScale(glm::vec3(0.45f));
        heartTarget = &w.CreateObject("HeartTarget", &canvasObject);
        heartTarget->transform().SetPosition({100.0f, 1800.0f, 0.0f});
        label = w.CreateObject("Score", &canvasObject).AddComponent<engine::Label>();
        label->SetText("0");

        rig.damage->_bone = thrownBone;
        rig.damage->_dogCollider = rig.box;
        rig.damage->_player = rig.player;
        rig.damage->_trashSystem = trash;
        rig.damage->_pm = pm;
        rig.damage->_eb = eb;

        push = rig.player->AddComponent<PushBack>();
        push->_pm = rig.movement;
        push->_ui = rig.ui;
        push->_an = rig.legs;
        push->dogCollider = rig.box;

        interactions = rig.collider->AddComponent<Interactions>();
        interactions->_ds = rig.damage;
        interactions->_dp = rig.parts;
        interactions->_pb = push;
        interactions->_fb = rig.food;
        interactions->_eb = eb;
        interactions->_pm = pm;
        interactions->_ps = rig.swerve;
        score = rig.collider->AddComponent<ScoreSystem>();
        score->heartUI = heartIcon;
        score->heartPosition = heartTarget;
        score->heartImage = heartTemplate;
        score->scoreText = label;
        score->_canvas = canvas;
        touch = rig.collider->AddComponent<TouchHand>();
        touch->_backRig = rig.backRig;
        touch->_frontRig = rig.forwardRig;
        Step();  // first frame: first-frame steps, the body's start length, the collider placed
    }

    /// A trigger box tagged `tag` on the dog's collider (or at `at`), size (2, 2, 2).
    engine::GameObject& Place(const std::string& tag, bool body = false) {
        return PlaceAt(tag, Pos(rig.collider), body);
    }
    engine::GameObject& PlaceAt(const std::string& tag, glm::vec3 at, bool body = false) {
        return PlaceSized(tag, at, glm::vec3(2.0f), body);
    }
    /// A hand's volume: wide enough to keep the dog inside while the hand holds it at 3.2.
    engine::GameObject& PlaceHand() {
        return PlaceSized("Hand", Pos(rig.collider), {12.0f, 2.0f, 2.0f});
    }
    engine::GameObject& PlaceSized(const std::string& tag, glm::vec3 at, glm::vec3 size,
                                   bool body = false) {
        engine::GameObject& o = world->CreateObject(tag);
        o.SetTag(tag);
        o.transform().SetPosition(at);
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        if (body) o.AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        return o;
    }

    /// Steps until the next physics step has run (and its contacts have been delivered).
    void StepPhysics() {
        const std::uint64_t steps = world->fixedStepCount();
        while (world->fixedStepCount() == steps) Step();
    }

    /// Live copies of a template in the scene (by name), thrown bones under the trash.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (const auto& root : world->activeScene().roots()) {
            if (root->name() == name && !root->IsDestroyed()) ++n;
        }
        return n;
    }
    int ThrownBones() const {
        int n = 0;
        for (const auto& c : trash->children()) n += c->IsDestroyed() ? 0 : 1;
        return n;
    }

    ParticleManager* pm = nullptr;
    EndBehaviours* eb = nullptr;
    PushBack* push = nullptr;
    Interactions* interactions = nullptr;
    ScoreSystem* score = nullptr;
    TouchHand* touch = nullptr;
    engine::GameObject* thrownBone = nullptr;
    engine::GameObject* heartTemplate = nullptr;
    engine::GameObject* trash = nullptr;
    engine::GameObject* camera = nullptr;
    engine::GameObject* endPlayer = nullptr;
    std::vector<engine::GameObject*> points, confetti;
    engine::GameObject* gameLight = nullptr;
    engine::GameObject* endLight = nullptr;
    engine::VirtualCamera* followCam = nullptr;
    engine::VirtualCamera* endCam = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::GameObject* heartIcon = nullptr;
    engine::GameObject* heartTarget = nullptr;
    engine::Label* label = nullptr;

private:
    std::map<std::string, engine::GameObject*> effects_;
};

}  // namespace game_test

#pragma once
// The test bed of the gameplay tests: the dog's rig built in code as the designer's template
// puts it together, in a headless world stepped at exactly 1/60 s with every engine facility
// installed, an in-memory preference store and a captured log.
//
//   Managers      GameManager (so the body's round-following component finds one), GameSettings
//   Indicator     the red indicator's Image
//   Player        PlayerMovement, PlayerSwerve, Animations, DogParts, UISettings
//   ├─ BackRig      └─ BackLegs  (AnimationController: Idle, Run on "Back Run", Idle on "Idle")
//   ├─ ForwardRig   └─ FrontLegs (AnimationController: Idle, Run on "Front Run", Idle on "Idle")
//   ├─ Body       DamageSettings, SkinnedMeshRenderer (5 slots); local scale z = start length
//   │  ├─ RearPoint   local z -0.5, takes BackRig's x (PositionConstraint)
//   │  └─ FrontPoint  local z +0.5, takes ForwardRig's x
//   ├─ Head       FoodBehaviours (pieces are made at the mouth), SkinnedMeshRenderer (3 slots)
//   ├─ Butt       SkinnedMeshRenderer (1 slot)
//   ├─ Collider   tag "Player": solid BoxCollider on a kinematic Rigidbody
//   └─ Spline     SplinePath through RearPoint and FrontPoint
//   template Food SplineFollower (percent 1), MeshRenderer, FoodColorizer; scale 0.5
//
// Tuning follows the designer's starting values (speed 10, swerve 14 / 18, lerpValue 9, body
// 3 long, ghostTime 1, food 1.2); tests change what they need before the first frame. The
// fixture fails a test that logged a warning or an error it did not expect (tests that expect
// some take them out with TakeLog()).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/core/color.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/world.h"
#include "engine/engine.h"
#include "engine/graphics/material.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_path.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "game/body/dog_parts.h"
#include "game/body/food_behaviours.h"
#include "game/body/food_colorizer.h"
#include "game/body/ui_settings.h"
#include "game/hazards/damage_settings.h"
#include "game/player/animations.h"
#include "game/player/game_settings.h"
#include "game/player/player_movement.h"
#include "game/player/player_swerve.h"
#include "template/core/game_data.h"
#include "template/core/tvariable.h"
#include "template/managers/game_manager.h"

namespace game_test {

inline constexpr double kFrame = 1.0 / 60.0;

/// Every object and component of the rig, for tests to read and tune.
struct DogRig {
    GameSettings* settings = nullptr;
    engine::Image* indicator = nullptr;

    engine::GameObject* player = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerSwerve* swerve = nullptr;
    Animations* legs = nullptr;
    DogParts* parts = nullptr;
    UISettings* ui = nullptr;

    engine::GameObject* backRig = nullptr;
    engine::AnimationController* backLeg = nullptr;
    engine::GameObject* forwardRig = nullptr;
    engine::AnimationController* frontLeg = nullptr;

    engine::GameObject* body = nullptr;
    DamageSettings* damage = nullptr;
    engine::SkinnedMeshRenderer* bodyMesh = nullptr;
    engine::GameObject* rearPoint = nullptr;
    engine::GameObject* frontPoint = nullptr;

    engine::GameObject* head = nullptr;
    FoodBehaviours* food = nullptr;
    engine::SkinnedMeshRenderer* headMesh = nullptr;
    engine::GameObject* butt = nullptr;
    engine::SkinnedMeshRenderer* buttMesh = nullptr;

    engine::GameObject* collider = nullptr;
    engine::BoxCollider* box = nullptr;
    engine::GameObject* spline = nullptr;
    engine::SplinePath* path = nullptr;

    engine::GameObject* foodTemplate = nullptr;

    /// The shared materials of the three meshes' slots, and the transparent replacements.
    std::vector<engine::Ref<engine::Material>> bodyMaterials, headMaterials, buttMaterials;
    engine::Material* bodyTransparent = nullptr;
    engine::Material* whiteTransparent = nullptr;
    engine::Material* chokerTransparent = nullptr;
};

class DogRigTest : public ::testing::Test {
protected:
    DogRigTest() {
        engine::Log::SetConsoleEnabled(false);
        sink_ = engine::Log::AddSink([this](const engine::LogRecord& r) {
            if (r.level != engine::LogLevel::Info) log_.push_back(std::string(r.text));
        });
        world = std::make_unique<engine::World>();
        current_.emplace(*world);
        world->SetPrefs(&prefs_);
        engine::InstallEngineSystems(*world);
        driver = std::make_unique<engine::HeadlessDriver>(*world);
        BuildRig();
    }

    ~DogRigTest() override {
        driver.reset();
        current_.reset();
        world.reset();
        engine::Log::RemoveSink(sink_);
        engine::Log::SetConsoleEnabled(true);
    }

    void TearDown() override { EXPECT_TRUE(log_.empty()) << "unexpected log: " << log_.front(); }

    /// The warnings and errors logged so far, taken out of the fixture's check.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(log_);
        return out;
    }

    void Step(int frames = 1) { driver->Step(frames); }
    /// Steps frames until frame `frame` has run.
    void StepThrough(std::uint64_t frame) {
        while (world->frameCount() < frame) Step();
    }
    [[nodiscard]] std::uint64_t Frame() const { return world->frameCount(); }

    /// Real pixels; the default screen is 1080 × 1920, so they are logical pixels too.
    void Press(float x, float y = 600.0f) { driver->PointerDown({x, y}); }
    void MoveTo(float x, float y = 600.0f) { driver->PointerMove({x, y}); }
    void Release() { driver->PointerUp(); }

    static float X(const engine::GameObject* o) { return o->transform().position().x; }
    static glm::vec3 Pos(const engine::GameObject* o) { return o->transform().position(); }
    static void SetX(engine::GameObject* o, float x) {
        glm::vec3 p = o->transform().position();
        p.x = x;
        o->transform().SetPosition(p);
    }
    /// The world z of the reference points when the body is `length` long.
    static float RearZ(float length) { return -0.5f * length; }

    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::HeadlessDriver> driver;
    DogRig rig;

private:
    static engine::AnimationController* AddLegs(engine::GameObject& legs, const char* run) {
        auto* c = legs.AddComponent<engine::AnimationController>();
        c->AddState("Idle", engine::AnimationClip{});
        c->AddState("Run", engine::AnimationClip{});
        c->AddTransition("", run, "Run");
        c->AddTransition("", "Idle", "Idle");
        c->defaultState = "Idle";
        return c;
    }

    std::vector<engine::Ref<engine::Material>> Materials(const std::string& mesh, int slots) {
        std::vector<engine::Ref<engine::Material>> list;
        for (int i = 0; i < slots; ++i) {
            list.emplace_back(
                &world->CreateAsset<engine::Material>("materials/" + mesh + std::to_string(i)));
        }
        return list;
    }

    void BuildRig() {
        engine::World& w = *world;
        auto& data = w.CreateAsset<GameData>("data/GameData");
        data.fileName = "DogRunSave";
        data.saveData->saves.emplace_back("Level", VariableType::Int, TValue(std::int32_t{1}));
        rig.bodyMaterials = Materials("DogBody", 5);
        rig.headMaterials = Materials("DogHead", 3);
        rig.buttMaterials = Materials("DogButt", 1);
        rig.bodyTransparent = &w.CreateAsset<engine::Material>("materials/DogBodyTransparent");
        rig.whiteTransparent = &w.CreateAsset<engine::Material>("materials/DogWhiteTransparent");
        rig.chokerTransparent = &w.CreateAsset<engine::Material>("materials/DogChokerTransparent");

        engine::GameObject& food = w.CreateTemplate("Food");
        food.transform().SetLocalScale(glm::vec3(0.5f));
        food.AddComponent<engine::SplineFollower>()->percent = 1.0f;
        food.AddComponent<engine::MeshRenderer>();
        food.AddComponent<FoodColorizer>();
        rig.foodTemplate = &food;

        w.RegisterScene(1, "dog rig", [this, &data](engine::World& b) {
            engine::GameObject& managers = b.CreateObject("Managers");
            managers.AddComponent<Quorrin::Managers::GameManager>()->gameData = &data;
            rig.settings = managers.AddComponent<GameSettings>();

            engine::GameObject& indicator = b.CreateObject("Indicator");
            rig.indicator = indicator.AddComponent<engine::Image>();

            engine::GameObject& player = b.CreateObject("Player");
            rig.player = &player;
            rig.backRig = &b.CreateObject("BackRig", &player);
            rig.backLeg = AddLegs(b.CreateObject("BackLegs", rig.backRig), "Back Run");
            rig.forwardRig = &b.CreateObject("ForwardRig", &player);
            rig.frontLeg = AddLegs(b.CreateObject("FrontLegs", rig.forwardRig), "Front Run");

            rig.body = &b.CreateObject("Body", &player);
            rig.body->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
            rig.body->transform().SetLocalScale({1.0f, 1.0f, 3.0f});
            rig.damage = rig.body->AddComponent<DamageSettings>();
            rig.rearPoint = &b.CreateObject("RearPoint", rig.body);
            rig.rearPoint->transform().SetLocalPosition({0.0f, 0.0f, -0.5f});
            rig.frontPoint = &b.CreateObject("FrontPoint", rig.body);
            rig.frontPoint->transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
            auto* rearX = rig.rearPoint->AddComponent<engine::PositionConstraint>();
            rearX->target = rig.backRig;
            rearX->y = rearX->z = false;
            auto* frontX = rig.frontPoint->AddComponent<engine::PositionConstraint>();
            frontX->target = rig.forwardRig;
            frontX->y = frontX->z = false;
            rig.bodyMesh = rig.body->AddComponent<engine::SkinnedMeshRenderer>();
            rig.bodyMesh->bones = {rig.rearPoint, rig.frontPoint};
            rig.bodyMesh->sharedMaterials = rig.bodyMaterials;

            rig.head = &b.CreateObject("Head", &player);
            rig.headMesh = rig.head->AddComponent<engine::SkinnedMeshRenderer>();
            rig.headMesh->sharedMaterials = rig.headMaterials;
            rig.food = rig.head->AddComponent<FoodBehaviours>();
            rig.food->_food = rig.foodTemplate;
            rig.food->_foodSpeed = 1.2f;
            rig.butt = &b.CreateObject("Butt", &player);
            rig.buttMesh = rig.butt->AddComponent<engine::SkinnedMeshRenderer>();
            rig.buttMesh->sharedMaterials = rig.buttMaterials;

            rig.collider = &b.CreateObject("Collider", &player);
            rig.collider->SetTag("Player");
            rig.box = rig.collider->AddComponent<engine::BoxCollider>();
            rig.box->SetSize({1.2f, 1.0f, 3.0f});
            rig.collider->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);

            rig.spline = &b.CreateObject("Spline", &player);
            rig.path = rig.spline->AddComponent<engine::SplinePath>();
            rig.path->points = {rig.rearPoint, rig.frontPoint};

            rig.movement = player.AddComponent<PlayerMovement>();
            rig.movement->_moveSpeed = 10.0f;
            rig.movement->isTranslating = true;
            rig.swerve = player.AddComponent<PlayerSwerve>();
            rig.swerve->_swerveSpeed = 14.0f;
            rig.swerve->_swerveSmoothness = 18.0f;
            rig.swerve->lerpValue = 9.0f;
            rig.swerve->backRig = rig.backRig;
            rig.swerve->forwardRig = rig.forwardRig;
            rig.legs = player.AddComponent<Animations>();
            rig.legs->backLeg = rig.backLeg;
            rig.legs->frontLeg = rig.frontLeg;
            rig.movement->_an = rig.legs;

            rig.parts = player.AddComponent<DogParts>();
            rig.parts->dogHead = rig.head;
            rig.parts->dogButt = rig.butt;
            rig.parts->_dogBody = rig.body;
            rig.parts->_dogCollider = rig.box;
            rig.parts->partPositions = {rig.rearPoint, rig.frontPoint};
            rig.parts->offsetForward = 0.6f;
            rig.parts->offsetBackward = 0.4f;
            rig.parts->offsetForwardY = 0.3f;
            rig.parts->colliderOffset = 0.5f;
            rig.parts->_ds = rig.damage;

            rig.ui = player.AddComponent<UISettings>();
            rig.ui->redIndicator = rig.indicator;
            rig.ui->_gradient = engine::Gradient(engine::Color(1.0f, 0.0f, 0.0f, 0.0f),
                                                 engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
            rig.ui->dogMeshes = {rig.bodyMesh, rig.headMesh, rig.buttMesh};
            rig.ui->dogBodyTransparent = rig.bodyTransparent;
            rig.ui->dogWhiteTransparent = rig.whiteTransparent;
            rig.ui->dogChokerTransparent = rig.chokerTransparent;
        });
        ASSERT_TRUE(w.LoadSceneNow(1));
    }

    engine::MemoryPrefStore prefs_;
    std::optional<engine::World::Scope> current_;  // the test's own calls reach this world
    std::vector<std::string> log_;
    int sink_ = 0;
};

}  // namespace game_test

// The animation types from designer data: the dog's back legs, rear point and the legs spread
// under its body built from a template and two clip files, exactly as content would describe
// them.

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/core/headless.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/content.h"
#include "engine/data/file_source.h"
#include "engine/data/registry.h"
#include "tests/support/engine_world.h"

namespace engine {
// Loads a dog template and its two clips from in-memory JSON, instantiates it and steps a headless
// world to check the resulting pose. The types have to be registered before the content is loaded,
// since the JSON names them as strings. The checks then follow the data through: fields on the
// controller, the state reached by a trigger, the constrained rear point, and the pair placed
// between that point and the front one.
void RegisterAnimTypes(data::TypeRegistry& r);

namespace {

TEST(AnimDesignerData, TemplateWithControllerClipsAndConstraintPlays) {
    data::TypeRegistry& registry = data::TypeRegistry::Get();
    data::RegisterEngineTypes(registry);
    RegisterAnimTypes(registry);
    Log::SetConsoleEnabled(false);

    auto files = std::make_shared<data::MemoryFileSource>();
    // Files are added with their .json extension, while the template and LoadTemplate name them
    // without it.
    files->Add("anim/Idle.json", R"({"type": "AnimationClip",
        "tracks": [{"path": "Legs/BackLeft", "property": "LocalRotation",
                    "keys": [{"time": 0, "value": [0, 0, 0]}]}]})");
    // The first and last keys are equal, so the loop closes without a jump.
    files->Add("anim/BackRun.json", R"({"type": "AnimationClip", "loop": true,
        "tracks": [{"path": "Legs/BackLeft", "property": "LocalRotation",
                    "keys": [{"time": 0, "value": [30, 0, 0]}, {"time": 0.2, "value": [-30, 0, 0]},
                             {"time": 0.4, "value": [30, 0, 0]}]}]})");
    // Clip paths start below the controller's object ("Legs/BackLeft"), but component references
    // start with the root's own name ("Dog/BackRig"). RearPoint is authored at x = 0 and Pair
    // inactive, so the later checks can only pass if the components acted.
    files->Add("templates/Dog.json", R"({"name": "Dog",
        "components": [{"type": "AnimationController", "defaultState": "Idle",
            "culling": "CullPoseWhenFar", "cullRadius": 2.5,
            "states": [{"name": "Idle", "clip": {"asset": "anim/Idle"}},
                       {"name": "Back Run", "clip": {"asset": "anim/BackRun"}, "speed": 2}],
            "triggers": ["Stop"],
            "transitions": [{"from": "Idle", "trigger": "Run", "to": "Back Run", "crossFade": 0}]}],
        "children": [
            {"name": "Legs", "children": [{"name": "BackLeft"}]},
            {"name": "BackRig", "position": [2, 0, 0]},
            {"name": "RearPoint", "position": [0, 1, -1], "components": [
                {"type": "PositionConstraint", "target": "Dog/BackRig", "y": false, "z": false,
                 "offset": [0.5, 0, 0]}]},
            {"name": "FrontPoint", "position": [0, 1, 9]},
            {"name": "BodyLegs", "components": [
                {"type": "SpreadAlong", "from": "Dog/RearPoint", "to": "Dog/FrontPoint",
                 "spacing": 5, "offset": [0, -0.4, 0]}],
             "children": [{"name": "Pair", "active": false}]}]})");

    engine::test::EngineWorld world;
    data::Content& content = data::Content::Attach(world, files);
    content.SetLogging(false);
    auto dogTemplate = content.LoadTemplate("templates/Dog");
    ASSERT_TRUE(dogTemplate.ok());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(content.diagnostics().empty()) << content.diagnostics().front().text;

    GameObject& dog = world.Instantiate(*dogTemplate.value());
    auto* legs = dog.GetComponent<AnimationController>();
    ASSERT_NE(nullptr, legs);
    // No camera exists in this world, so the controller still writes its poses despite this
    // setting.
    EXPECT_EQ(AnimatorCulling::CullPoseWhenFar, legs->culling);
    EXPECT_EQ(2.5f, legs->cullRadius);
    HeadlessDriver driver(world);
    driver.Step();
    EXPECT_EQ("Idle", legs->CurrentState());
    legs->SetTrigger("Run");
    driver.Step(4);  // Back Run at 3 frames × speed 2 = 0.1 s: halfway from 30° to -30°
    EXPECT_EQ("Back Run", legs->CurrentState());
    // The clip turns the leg about x alone, so twice atan2(x, w) is its whole angle.
    const glm::quat leg = dog.FindChild("Legs")->FindChild("BackLeft")->transform().localRotation();
    EXPECT_NEAR(0.0f, glm::degrees(2.0f * std::atan2(leg.x, leg.w)), 1e-3f);
    const glm::vec3 rear = dog.FindChild("RearPoint")->transform().position();
    // BackRig's x of 2 plus the offset of 0.5; y and z are switched off and keep the template's 1
    // and -1.
    EXPECT_NEAR(2.5f, rear.x, 1e-5f);
    EXPECT_NEAR(1.0f, rear.y, 1e-5f);
    EXPECT_NEAR(-1.0f, rear.z, 1e-5f);
    // 10.3 units from the rear point to the front one ask for two pairs; there is one, halfway.
    const GameObject* pair = dog.FindChild("BodyLegs")->FindChild("Pair");
    EXPECT_TRUE(pair->activeSelf());
    const glm::vec3 at = pair->transform().position();
    // Midway between the constrained x of 2.5 and the front point's 0; the unconstrained rear
    // point would give 0. Height is 1 - 0.4, and z is midway from -1 to 9.
    EXPECT_NEAR(1.25f, at.x, 1e-5f);
    EXPECT_NEAR(0.6f, at.y, 1e-5f);
    EXPECT_NEAR(4.0f, at.z, 1e-5f);
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine

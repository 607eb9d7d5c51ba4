// The dog-body classes as designer data write them: every field and operation by its name.

#include <gtest/gtest.h>

#include "designer_data.h"
#include "engine/core/headless.h"
#include "engine/graphics/material.h"
#include "engine/graphics/skinned_mesh.h"
#include "engine/physics/collider.h"
#include "engine/spline/spline_follower.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/press_area.h"
#include "game/body/dog_parts.h"
#include "game/body/food_behaviours.h"
#include "game/body/food_colorizer.h"
#include "game/body/ui_settings.h"
#include "game/hazards/damage_settings.h"

namespace game_test {
namespace {

// Works in two halves: the loaded fields are compared with the JSON one by one, then the press
// area's bindings are fired to show that the operation names reach working methods. The ASSERT
// lines guard the pointers and indexes used right after them.
TEST_F(DesignerDataTest, DogBodyLoadsByTheDesignersNames) {
    // These entries live in memory and must be added before Instantiate, which loads from the
    // files present at that point. References elsewhere in the data use the same path without the
    // .json ending.
    files->Add("materials/Body.json", R"({"type": "Material", "color": "#D9914A"})");
    files->Add("materials/BodyGhost.json", R"({"type": "Material", "transparent": true})");
    files->Add("materials/WhiteGhost.json", R"({"type": "Material", "transparent": true})");
    files->Add("materials/ChokerGhost.json", R"({"type": "Material", "transparent": true})");
    files->Add("templates/Food.json", R"({"name": "Food", "scale": [0.5, 0.5, 0.5],
        "components": [{"type": "SplineFollower", "percent": 1}, {"type": "MeshRenderer"},
                       {"type": "FoodColorizer"}]})");
    // Object references are paths starting at the template's root name, and a colon suffix names a
    // component on the object. The names Player and Spline matter beyond these paths, because
    // FoodBehaviours looks both up by name when it makes a piece. The meshes carry 5, 3 and 1
    // material slots since the blink replaces slots up to index 4 on the body, 2 on the head and 0
    // on the butt; with too few it stops.
    files->Add("templates/Player.json", R"({"name": "Player",
        "components": [
            {"type": "DogParts", "dogHead": "Player/Head", "dogButt": "Player/Butt",
             "_dogBody": "Player/Body", "_dogCollider": "Player/Collider:BoxCollider",
             "partPositions": ["Player/Body/RearPoint", "Player/Body/FrontPoint"],
             "offsetForward": 0.6, "offsetBackward": 0.4, "offsetForwardY": 0.3,
             "colliderOffset": 0.5, "_ds": null, "startScaleZ": 3},
            {"type": "FoodBehaviours", "_percentage": 0, "_foodSpeed": 1.2,
             "_food": {"template": "templates/Food"}, "_foodStore": []},
            {"type": "UISettings", "redIndicator": "Player/Indicator",
             "_gradient": {"colorKeys": [{"time": 0, "color": "#FF0000"}],
                           "alphaKeys": [{"time": 0, "alpha": 0}, {"time": 1, "alpha": 1}]},
             "dogMeshes": ["Player/Body", "Player/Head", "Player/Butt"],
             "dogBodyTransparent": {"asset": "materials/BodyGhost"},
             "dogChokerTransparent": {"asset": "materials/ChokerGhost"},
             "dogWhiteTransparent": {"asset": "materials/WhiteGhost"},
             "cachedMaterials": [], "transparentMaterials": [],
             "_lerp": 0, "isShowed": false, "ghostTime": 0.6, "isTransparent": false},
            {"type": "PressArea", "onPress": [
                {"target": "Player", "operation": "DogParts.DogGrowth"},
                {"target": "Player", "operation": "DogParts.SetColliderLength"},
                {"target": "Player", "operation": "FoodBehaviours.SpawnFood"},
                {"target": "Player", "operation": "FoodBehaviours.SqueezeDog"},
                {"target": "Player", "operation": "UISettings.ColorLerp"},
                {"target": "Player", "operation": "UISettings.DogTransparent"}]}],
        "children": [
            {"name": "Body", "scale": [1, 1, 3], "components": [{"type": "SkinnedMeshRenderer",
                "sharedMaterials": [{"asset": "materials/Body"}, {"asset": "materials/Body"},
                    {"asset": "materials/Body"}, {"asset": "materials/Body"},
                    {"asset": "materials/Body"}]}],
             "children": [{"name": "RearPoint", "position": [0, 0, -0.5]},
                          {"name": "FrontPoint", "position": [0, 0, 0.5]}]},
            {"name": "Head", "components": [{"type": "SkinnedMeshRenderer", "sharedMaterials": [
                {"asset": "materials/Body"}, {"asset": "materials/Body"},
                {"asset": "materials/Body"}]}]},
            {"name": "Butt", "components": [{"type": "SkinnedMeshRenderer",
                "sharedMaterials": [{"asset": "materials/Body"}]}]},
            {"name": "Collider", "tag": "Player", "components": [{"type": "BoxCollider"}]},
            {"name": "Indicator", "components": [{"type": "Image"}]},
            {"name": "Spline", "components": [{"type": "SplinePath",
                "points": ["Player/Body/RearPoint", "Player/Body/FrontPoint"]}]}]})");
    // A misspelt field or operation already fails the test in here, as a load diagnostic; the
    // checks below cover what diagnostics cannot, that each value landed in the right field.
    engine::GameObject* player = Instantiate("templates/Player");
    ASSERT_NE(nullptr, player);
    engine::GameObject* body = player->FindChild("Body");

    auto* parts = player->GetComponent<DogParts>();
    ASSERT_NE(nullptr, parts);
    EXPECT_EQ(player->FindChild("Head"), parts->dogHead.Get());
    EXPECT_EQ(player->FindChild("Butt"), parts->dogButt.Get());
    EXPECT_EQ(body, parts->_dogBody.Get());
    EXPECT_EQ(player->FindChild("Collider")->GetComponent<engine::BoxCollider>(),
              parts->_dogCollider.Get());
    ASSERT_EQ(2u, parts->partPositions.size());
    // The order of the list is kept: index 0 is the rear point and index 1 the front.
    EXPECT_EQ(body->FindChild("FrontPoint"), parts->partPositions[1].Get());
    // Compared without tolerance, so the number read from JSON must round to the same float as the
    // literal.
    EXPECT_EQ(0.6f, parts->offsetForward);
    EXPECT_EQ(0.4f, parts->offsetBackward);
    EXPECT_EQ(0.3f, parts->offsetForwardY);
    EXPECT_EQ(0.5f, parts->colliderOffset);

    auto* food = player->GetComponent<FoodBehaviours>();
    ASSERT_NE(nullptr, food);
    EXPECT_EQ(1.2f, food->_foodSpeed);
    ASSERT_TRUE(food->_food);
    EXPECT_NE(nullptr, food->_food->GetComponent<FoodColorizer>());

    auto* ui = player->GetComponent<UISettings>();
    ASSERT_NE(nullptr, ui);
    // The data gives only the object's path; the field's type picks the Image on it.
    EXPECT_EQ(player->FindChild("Indicator")->GetComponent<engine::Image>(),
              ui->redIndicator.Get());
    EXPECT_EQ(0.6f, ui->ghostTime);
    // The alpha keys run from 0 at time 0 to 1 at time 1, so halfway gives exactly 0.5.
    EXPECT_EQ(0.5f, ui->_gradient.Evaluate(0.5f).a);
    ASSERT_EQ(3u, ui->dogMeshes.size());
    EXPECT_EQ(body->GetComponent<engine::SkinnedMeshRenderer>(), ui->dogMeshes[0].Get());
    ASSERT_TRUE(ui->dogChokerTransparent);
    // The JSON sets no name, so the asset takes the last part of its path.
    EXPECT_EQ("ChokerGhost", ui->dogChokerTransparent->name());

    // The bound operations run: a growth, two pieces of food, a flash and a blink. The bone
    // count's holder is not designer data yet; it is wired here.
    auto* damage = body->AddComponent<DamageSettings>();
    damage->boneCount = 2;
    // The data loads this reference as null, so it is set before the press runs the growth.
    parts->_ds = damage;
    engine::HeadlessDriver driver(world);
    driver.Step();
    player->GetComponent<engine::PressArea>()->onPress.Invoke();
    // SpawnFood and SqueezeDog each store one piece during the call itself, so no frame is needed
    // in between.
    EXPECT_EQ(2u, food->_foodStore.size());
    EXPECT_TRUE(engine::TweenSystem::Of(world).IsTweening(*ui));
    driver.Step(6);  // 0.1 s: the growth's end and the blink's first swap
    // The body starts at 3 and the bone count is 2, giving 3 + 2 = 5.
    EXPECT_EQ(5.0f, body->transform().localScale().z);
    // A ghostTime of 0.6 split into six swaps gives one every 6 frames. One swap leaves the dog
    // transparent; stepping 12 frames instead would reach the second and make it opaque again.
    EXPECT_TRUE(ui->isTransparent);
}

}  // namespace
}  // namespace game_test

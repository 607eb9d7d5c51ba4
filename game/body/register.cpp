// Designer names of the dog-body classes. FoodColorizer finds its two references itself when
// a piece is made, so it offers no fields.

#include "game/body/register.h"

#include "engine/data/registry.h"
#include "game/body/dog_parts.h"
#include "game/body/food_behaviours.h"
#include "game/body/food_colorizer.h"
#include "game/body/ui_settings.h"
#include "game/hazards/damage_settings.h"

// Ties each designer name to a member pointer through chained calls. The strings stand apart from
// the C++ names, so renaming a member leaves its designer name alone, while changing a string
// changes what designer data must say.
void RegisterBodyTypes(engine::data::TypeRegistry& r) {
    // Only the two public operations are offered; the alignment steps stay private because
    // LateUpdate runs them in a fixed order.
    r.Component<DogParts>("DogParts")
        .Field("dogHead", &DogParts::dogHead)
        .Field("dogButt", &DogParts::dogButt)
        .Field("_dogBody", &DogParts::_dogBody)
        .Field("_dogCollider", &DogParts::_dogCollider)
        .Field("partPositions", &DogParts::partPositions)
        .Field("offsetForward", &DogParts::offsetForward)
        .Field("offsetBackward", &DogParts::offsetBackward)
        .Field("offsetForwardY", &DogParts::offsetForwardY)
        .Field("colliderOffset", &DogParts::colliderOffset)
        .Field("_ds", &DogParts::_ds)
        .Field("startScaleZ", &DogParts::startScaleZ)
        .Operation("DogGrowth", &DogParts::DogGrowth)
        .Operation("SetColliderLength", &DogParts::SetColliderLength);

    // SpawnFood and SqueezeDog do the same work but keep separate names, one for each event that
    // sends a piece.
    r.Component<FoodBehaviours>("FoodBehaviours")
        .Field("_percentage", &FoodBehaviours::_percentage)
        .Field("_foodSpeed", &FoodBehaviours::_foodSpeed)
        .Field("_food", &FoodBehaviours::_food)
        .Field("_foodStore", &FoodBehaviours::_foodStore)
        .Operation("SpawnFood", &FoodBehaviours::SpawnFood)
        .Operation("SqueezeDog", &FoodBehaviours::SqueezeDog);
    // The name is still registered, so that designer data can refer to the component.
    r.Component<FoodColorizer>("FoodColorizer");

    // Leave cachedMaterials and transparentMaterials empty in designer data: SetMaterials appends
    // to them and a swap reads entries 0 to 2, so one preset list would push mesh 0's own to index
    // 1. A starting _lerp of 1 sets off a fall-back on the first frame. BlinkRate has no name
    // here; DogTransparent starts it.
    r.Component<UISettings>("UISettings")
        .Field("redIndicator", &UISettings::redIndicator)
        .Field("_gradient", &UISettings::_gradient)
        .Field("dogMeshes", &UISettings::dogMeshes)
        .Field("dogBodyTransparent", &UISettings::dogBodyTransparent)
        .Field("dogChokerTransparent", &UISettings::dogChokerTransparent)
        .Field("dogWhiteTransparent", &UISettings::dogWhiteTransparent)
        .Field("cachedMaterials", &UISettings::cachedMaterials)
        .Field("transparentMaterials", &UISettings::transparentMaterials)
        .Field("_lerp", &UISettings::_lerp)
        .Field("isShowed", &UISettings::isShowed)
        .Field("ghostTime", &UISettings::ghostTime)
        .Field("isTransparent", &UISettings::isTransparent)
        .Field("isHidden", &UISettings::isHidden)
        .Operation("ColorLerp", &UISettings::ColorLerp)
        .Operation("DogTransparent", &UISettings::DogTransparent)
        .Operation("HideDog", &UISettings::HideDog);
}

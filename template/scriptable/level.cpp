/*
 * Builds a level in the current world and returns its object, which LevelManager keeps for
 * unloading. Without a current world it returns nullptr before the sky is touched, and logs
 * nothing.
 */
#include "template/scriptable/level.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/graphics/graphics_settings.h"

namespace Quorrin::Scriptable {

engine::GameObject* Level::InitializeLevel() {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    if (skybox) engine::GraphicsSettings::Of(*world).SetSkyMaterial(skybox);
    if (engine::GameObject* original = levelTemplate.Get()) {
        // At the placement stored in the template, without a parent.
        return &world->Instantiate(*original);
    }
    engine::Log::Warning("levels", "Couldn't find the level prefab " + name());
    return nullptr;
}

}  // namespace Quorrin::Scriptable

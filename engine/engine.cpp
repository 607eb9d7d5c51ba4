/*
 * Prepares the engine for use through two independent entry points. One hands a single type
 * registry to each facility's registration function in turn, the other walks a world through the
 * systems' Of accessors. Neither keeps state of its own, so what matters here is the order of the
 * calls.
 */
#include "engine/engine.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera_system.h"
#include "engine/core/world.h"
#include "engine/data/registry.h"
#include "engine/graphics/graphics_settings.h"
#include "engine/particles/particle_world.h"
#include "engine/physics/physics_system.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace engine {

// These are declared here by hand, so each signature must match its definition elsewhere, or
// linking fails.
void RegisterAnimTypes(data::TypeRegistry& r);
void RegisterAudioTypes(data::TypeRegistry& r);
void RegisterCameraTypes(data::TypeRegistry& r);
void RegisterGraphicsTypes(data::TypeRegistry& r);
void RegisterParticlesTypes(data::TypeRegistry& r);
void RegisterPhysicsTypes(data::TypeRegistry& r);
void RegisterSplineTypes(data::TypeRegistry& r);
void RegisterTweenTypes(data::TypeRegistry& r);
void RegisterUiTypes(data::TypeRegistry& r);

void RegisterAllEngineTypes(data::TypeRegistry& registry) {
    data::RegisterEngineTypes(registry);
    RegisterTweenTypes(registry);
    RegisterSplineTypes(registry);
    RegisterAnimTypes(registry);
    RegisterCameraTypes(registry);
    RegisterUiTypes(registry);
    RegisterParticlesTypes(registry);
    RegisterGraphicsTypes(registry);
    RegisterAudioTypes(registry);
    RegisterPhysicsTypes(registry);
}

void InstallEngineSystems(World& world) {
    // The returned references are dropped: Of is called for its side effect.
    UISystem::Of(world);
    TweenSystem::Of(world);
    AnimationSystem::Of(world);
    CameraSystem::Of(world);
    ParticleWorld::Of(world);
    GraphicsSettings::Of(world);
    AudioSystem::Of(world);
    PhysicsSystem::Of(world);
}

}  // namespace engine

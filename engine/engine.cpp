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
    // The order is the order within each phase: the UI's layout runs before the cameras in
    // the cameras and particles phase.
    world.AddSystem<UISystem>(world);       // input; cameras and particles
    world.AddSystem<TweenSystem>(world);    // tweens
    world.AddSystem<AnimationSystem>();     // animation
    world.AddSystem<CameraSystem>();        // cameras and particles
    world.AddSystem<ParticleWorld>();       // cameras and particles
    world.AddSystem<GraphicsSettings>();    // no phase: the sky and lights
    world.AddSystem<AudioSystem>();         // no phase: the mixer
    world.AddSystem<PhysicsSystem>(world);  // physics (each fixed step)
}

}  // namespace engine

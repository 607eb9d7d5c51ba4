#pragma once
// Setting up the engine in one place: every engine type registered for designer data, in a
// fixed order, and every engine facility installed on a world, in the order they run within
// a phase. The program, the tools and the end-to-end tests call these; unit tests of a single
// facility may install just that one.

namespace engine {

class World;
namespace data {
class TypeRegistry;
}

/// Registers the engine's classes: objects and components first, then each facility.
void RegisterAllEngineTypes(data::TypeRegistry& registry);

/// Installs the engine's facilities on a world, in this order (which is their order within a
/// phase): UISystem (input; cameras and particles), TweenSystem (tweens), AnimationSystem
/// (animation), CameraSystem and ParticleWorld (cameras and particles), GraphicsSettings and
/// AudioSystem (no phase), PhysicsSystem (physics). Call once, before the first frame; the
/// renderer (RenderSystem, render phase) is installed by whoever draws.
void InstallEngineSystems(World& world);

}  // namespace engine

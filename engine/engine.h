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

/// Adds the engine's facilities to a world: UI (input phase), tweens, animation, cameras,
/// particles, graphics settings, sound and physics (its fixed steps).
void InstallEngineSystems(World& world);

}  // namespace engine

#pragma once
// A world as the game's start-up leaves it, for tests of the engine's facilities: every
// engine system installed (InstallEngineSystems), in the start-up's order. A test that installs
// its own systems (a mixer at another rate, physics with other settings) makes a plain
// engine::World instead; a test that draws adds the renderer
// (`world.AddSystem<engine::RenderSystem>()`).

#include <memory>

#include "engine/core/world.h"
#include "engine/engine.h"

namespace engine::test {

class EngineWorld : public World {
public:
    EngineWorld() { InstallEngineSystems(*this); }
};

/// The same, on the heap, for fixtures that end or replace their world.
inline std::unique_ptr<World> NewEngineWorld() {
    auto world = std::make_unique<World>();
    InstallEngineSystems(*world);
    return world;
}

}  // namespace engine::test

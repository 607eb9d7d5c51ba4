#pragma once
// The game's start-up, one for every program (the desktop window, headless, the browser):
//
//   engine::World world;                           // the program owns its world
//   world.SetPrefs(&store);                        // its services first: the store, the
//   world.log().Add(...);                          // analytics, observers, the trace's sink,
//                                                  // so what the start-up logs reaches them
//   dogrun::GameStart start;
//   start.content = std::make_shared<engine::FolderSource>(folder);
//   if (engine::Result<void> started = dogrun::StartGame(world, start); !started) ...;
//   world.LoadSceneNow(0);                         // then its first scene
//
// StartGame registers every type for designer data (once per process), sets the screen,
// installs the engine's systems and the renderer on the world (engine/engine.h gives the
// order, which is the order within each phase), attaches the content and registers the scene
// list's scenes, then applies the player's stored feel settings (music, sound, vibration,
// shake) from the world's store. Everything it puts on the world goes with the world; services the program
// owns must outlive the world or be taken off it first.

#include <memory>

#include "engine/core/result.h"
#include "engine/data/file_source.h"

namespace engine {
class World;
}
namespace engine::data {
class TypeRegistry;
}

namespace dogrun {

struct GameStart {
    /// The designer data.
    std::shared_ptr<const engine::data::FileSource> content;
    /// The real screen (window, canvas) size in pixels.
    int screenWidth = 1080;
    int screenHeight = 1920;
};

/// Registers the engine's, the template library's and the game's types, and the program's
/// own (`program`, may be null), into the process's registry; only the first call of the
/// process registers anything.
void RegisterTypesOnce(void (*program)(engine::data::TypeRegistry&) = nullptr);

/// Starts the game on a new world (see above), with the world current meanwhile. Fails with
/// the content's own message when the scene list cannot be read.
engine::Result<void> StartGame(engine::World& world, const GameStart& start);

}  // namespace dogrun

#pragma once
// `dogrun --level-map N FILE.png`: the whole of level N seen from straight above, as one tall
// picture, for designers (and docs/levels.md).
//
//   world.LoadSceneNow(gameScene);          // with level N as the one to play
//   dogrun::RenderLevelMap(world, driver, "level3.png");
//
// The game scene is stepped until its level has been built (the round waits for the first
// press, so nothing moves), then a map camera looks straight down with an orthographic view:
// the track runs up the picture from behind the start (bottom) to past the finish tower (top),
// its width fills the picture, and everything on it (bones, hydrants, balls, pipes, droppings,
// hands, tunnels, the dog at the start) is drawn as the game draws it, the tunnel pieces as the
// dog sees them from inside (in play they are hidden until it runs in). The HUD is hidden and
// the fog switched off; a distance scale marks every 10 units from the dog's start along the
// left edge, labelled every 20, and the finish and its tower's markers are named on the road.
//
// The picture is `pixelsPerUnit` pixels to the world unit (`--map-scale PX`, from kMapMinScale
// to kMapMaxScale; kMapPixelsPerUnit unless told), fewer for a level so long that the picture
// would pass kMapMaxHeight pixels. Below about 6 pixels to the unit the overlay keeps its ticks
// and drops its text, which could not be read.

#include <string>

namespace engine {
class HeadlessDriver;
class World;
}  // namespace engine

namespace dogrun {

inline constexpr int kMapPixelsPerUnit = 12;
inline constexpr int kMapMinScale = 1;
inline constexpr int kMapMaxScale = 32;
inline constexpr int kMapMaxHeight = 8192;
/// The world's x from -kMapHalfWidth to +kMapHalfWidth fills the picture's width: the road,
/// its kerbs, the fences and the nearest scenery.
inline constexpr float kMapHalfWidth = 10.0f;

/// Steps the loaded game scene until its level is built, then renders the map offscreen and
/// writes it to `pngPath`, `pixelsPerUnit` pixels to the unit (held within kMapMinScale to
/// kMapMaxScale). False, with the reason on standard error, when there is no level or no
/// picture can be made.
bool RenderLevelMap(engine::World& world, engine::HeadlessDriver& driver,
                    const std::string& pngPath, int pixelsPerUnit = kMapPixelsPerUnit);

}  // namespace dogrun

#pragma once
// A round-lifecycle scene built in code: the game manager, its data and ten channels, and
// the wiring a game scene gives them (WinListener on OnWin, LoseListener on OnLose, the
// next round on OnEnd). A stand-in player starts play on OnStart and wins after a short
// run. It stays until the game's own scenes come from content files.

#include "engine/core/world.h"

namespace dogrun {

/// Registers the demo as build index `buildIndex`. Rounds last `playFrames` frames of play.
void RegisterDemoScene(engine::World& world, int buildIndex, int playFrames = 90);

}  // namespace dogrun

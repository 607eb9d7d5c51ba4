#pragma once
// Registers the game's UI pieces for designer data: Pulse, ProgressBar, ResultPanels,
// FinishPlacer and MuteToggle.

namespace engine::data {
class TypeRegistry;
}

void RegisterGameUiTypes(engine::data::TypeRegistry& registry);

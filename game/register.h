#pragma once
// Registers the game's components and data assets for designer data. Called once at
// start-up, after the engine's and the template library's registrations.

namespace engine::data {
class TypeRegistry;
}

void RegisterGameTypes(engine::data::TypeRegistry& registry);

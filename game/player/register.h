#pragma once
// Registers the player-control classes for designer data: GameSettings with its two
// enumerations, PlayerMovement, Animations and PlayerSwerve.

namespace engine::data {
class TypeRegistry;
}

void RegisterPlayerTypes(engine::data::TypeRegistry& registry);

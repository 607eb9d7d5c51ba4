#pragma once

#include <cstdint>

namespace engine::physics {

// Handles to the objects of a PhysicsWorld. A handle is a slot index plus the generation the
// slot had when the object was made; removing the object bumps the generation, so every copy
// of the old handle reads as stale and the world ignores it (setters do nothing, getters
// return defaults). Generation 0 is never live, so a default-constructed handle is null.

/// A collider (one shape: box, sphere or capsule) in a PhysicsWorld.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(ColliderId, ColliderId) = default;
};

/// A rigid body (kinematic or dynamic) in a PhysicsWorld; colliders attach to it.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(BodyId, BodyId) = default;
};

}  // namespace engine::physics

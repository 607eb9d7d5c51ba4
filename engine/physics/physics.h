#pragma once
// Queries against a world's colliders, for game code and tools:
//
//   engine::PhysicsFilter bones;
//   bones.tag = "Bone";
//   for (engine::Collider* c : engine::Physics::OverlapSphere(world(), head, 2.0f, bones)) ...
//
//   if (auto hit = engine::Physics::Raycast(world(), eye, {0, -1, 0}, 50.0f)) hit->point ...
//
// A query first brings the physics world up to date with the transforms (so it sees objects
// where they are now, not where the last step left them), then looks at every collider in the
// world — enabled, on an active object, not being destroyed — triggers included unless the
// filter says otherwise. Results come in the order the colliders were created, so they are
// the same in every run. The pointers are valid at least until the frame's destruction phase.
// A world without physics has no colliders: every query finds nothing.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Collider;
class World;

/// Every layer.
inline constexpr std::uint32_t kAllLayers = ~std::uint32_t{0};
/// The mask bit of one layer (0..31).
[[nodiscard]] constexpr std::uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? std::uint32_t{1} << layer : 0u;
}

/// Which colliders a query considers.
struct PhysicsFilter {
    std::uint32_t layerMask = kAllLayers;  ///< colliders whose layer bit is in the mask
    std::string tag;                       ///< only colliders whose object has this tag; "" any
    bool includeTriggers = true;
};

struct RaycastHit {
    Collider* collider = nullptr;
    float distance = 0.0f;   ///< m along the ray from its origin
    glm::vec3 point{0.0f};   ///< world space
    glm::vec3 normal{0.0f};  ///< unit, outward from the collider hit
};

class Physics {
public:
    Physics() = delete;

    /// Colliders touching the box of half extents `halfExtents` centred at `center`, turned
    /// by `rotation` (world space).
    [[nodiscard]] static std::vector<Collider*> OverlapBox(
        World& world, const glm::vec3& center, const glm::vec3& halfExtents,
        const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
        const PhysicsFilter& filter = {});
    /// The same into `out` (cleared first), without allocating once `out` is large enough.
    /// Returns the count.
    static std::size_t OverlapBox(World& world, const glm::vec3& center,
                                  const glm::vec3& halfExtents, const glm::quat& rotation,
                                  const PhysicsFilter& filter, std::vector<Collider*>& out);

    /// Colliders touching the sphere.
    [[nodiscard]] static std::vector<Collider*> OverlapSphere(World& world, const glm::vec3& center,
                                                              float radius,
                                                              const PhysicsFilter& filter = {});
    static std::size_t OverlapSphere(World& world, const glm::vec3& center, float radius,
                                     const PhysicsFilter& filter, std::vector<Collider*>& out);

    /// The nearest collider hit by origin + t·direction for 0 <= t <= maxDistance (metres,
    /// finite); `direction` need not be unit length. Equal distances go to the older collider.
    /// A ray starting inside a shape hits it at distance 0.
    [[nodiscard]] static std::optional<RaycastHit> Raycast(World& world, const glm::vec3& origin,
                                                           const glm::vec3& direction,
                                                           float maxDistance,
                                                           const PhysicsFilter& filter = {});
};

}  // namespace engine

#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace engine::physics {

// Shapes. A collider's shape is described in its owner's local space (ColliderShape), then
// placed in the world with the owner's position, rotation and scale (WorldShape).
//
// Every placed shape is the same thing: an oriented box "core", possibly flat or reduced to a
// segment or a point, grown by a radius. A box is a box core with radius 0, a sphere a point
// core with a radius, a capsule a segment core with a radius. One representation keeps the
// collision routines few and lets one bounding, sweeping and ray routine serve all three.

enum class ShapeType : std::uint8_t { Box, Sphere, Capsule };

/// A collider's shape in its owner's local space, before the owner's scale is applied.
struct ColliderShape {
    ShapeType type = ShapeType::Box;
    glm::vec3 center{0.0f};  ///< offset from the owner's origin, in local units (scaled too)
    glm::vec3 size{1.0f};    ///< box: full edge lengths
    float radius = 0.5f;     ///< sphere and capsule
    float height = 2.0f;     ///< capsule: full length including both caps
    int axis = 1;            ///< capsule: 0 = x, 1 = y, 2 = z, in local space

    [[nodiscard]] static ColliderShape Box(glm::vec3 center, glm::vec3 size);
    [[nodiscard]] static ColliderShape Sphere(glm::vec3 center, float radius);
    [[nodiscard]] static ColliderShape Capsule(glm::vec3 center, float radius, float height,
                                               int axis);
};

/// A shape placed in the world: core box (centre, orthonormal axes, half extents) + radius.
struct WorldShape {
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};  ///< columns are the core's local x, y, z in world space
    glm::vec3 half{0.0f};  ///< half extents of the core along its axes (>= 0)
    float radius = 0.0f;   ///< 0 for boxes

    /// The core's farthest point in world direction `dir` (need not be unit length).
    [[nodiscard]] glm::vec3 Support(const glm::vec3& dir) const;
};

/// World-space axis-aligned bounds; empty when min > max on any axis.
struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    [[nodiscard]] bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    [[nodiscard]] Aabb Grown(float by) const { return {min - glm::vec3(by), max + glm::vec3(by)}; }
    /// The union of this box and itself moved by `motion`.
    [[nodiscard]] Aabb Swept(const glm::vec3& motion) const;
    [[nodiscard]] Aabb Union(const Aabb& o) const;
};

/// Places `shape` with the owner's pose. Scale works as a game engine's colliders do: the
/// centre is scaled and rotated; a box's size is multiplied by |scale| per axis; a sphere's
/// radius by the largest |scale| component; a capsule's height by |scale| along its axis and
/// its radius by the larger |scale| of the two other axes (a capsule shorter than its
/// diameter becomes a sphere). Negative sizes and radii count as their magnitudes.
[[nodiscard]] WorldShape PlaceShape(const ColliderShape& shape, const glm::vec3& position,
                                    const glm::quat& rotation, const glm::vec3& scale);

/// Tight world bounds of a placed shape.
[[nodiscard]] Aabb Bounds(const WorldShape& shape);

/// Volume of a placed shape (m³); used to share a body's mass between its colliders.
[[nodiscard]] float Volume(const WorldShape& shape);

/// Inertia tensor about the shape's centre, in the shape's axes (diagonal), for `mass` kg.
[[nodiscard]] glm::vec3 PrincipalInertia(const WorldShape& shape, float mass);

}  // namespace engine::physics

#pragma once

#include "engine/physics/shape.h"

#include <glm/vec3.hpp>

namespace engine::physics {

// The narrow phase: exact tests between two placed shapes. Pure functions of their
// arguments, no state, no allocation; the world calls them for the pairs its broad phase
// finds, and the queries call them for their candidates.
//
// "Touching counts": shapes whose surfaces meet at a single point overlap. Tests that must be
// frame-exact should therefore keep their shapes clear of exact contact at step times.

/// True when `a` and `b` intersect or touch.
[[nodiscard]] bool Overlap(const WorldShape& a, const WorldShape& b);

/// True when `a`, translated from `a.center - motion` to `a.center` with its axes and size
/// fixed, touches `b` (which stays put) at some moment of that move. Exact for translations.
[[nodiscard]] bool SweptOverlap(const WorldShape& a, const glm::vec3& motion, const WorldShape& b);

struct ClosestPoints {
    float distance = 0.0f;  ///< between the cores (radii not included); 0 when they intersect
    glm::vec3 onA{0.0f};    ///< meaningful only when distance > 0
    glm::vec3 onB{0.0f};
};

/// Closest points of the two cores, radii ignored (GJK, or a closed form for simple cores).
[[nodiscard]] ClosestPoints CoreClosestPoints(const WorldShape& a, const WorldShape& b);

struct ContactPoint {
    glm::vec3 position{0.0f};  ///< halfway between the two surfaces
    float separation = 0.0f;   ///< metres; negative when the shapes penetrate
};

/// Up to four contact points sharing one normal; what the solver needs of a touching pair.
struct Manifold {
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  ///< unit, from a towards b
    ContactPoint points[4];
    int count = 0;
};

/// Contact points of `a` against `b` with separation <= `margin` (metres; a positive margin
/// gives speculative points for shapes about to touch). Returns false, count 0, when none.
bool Collide(const WorldShape& a, const WorldShape& b, float margin, Manifold& out);

struct RayHit {
    float distance = 0.0f;   ///< along the ray, metres
    glm::vec3 point{0.0f};   ///< on the surface
    glm::vec3 normal{0.0f};  ///< unit, outward from the shape
};

/// First hit of origin + t·dir (dir unit length) for 0 <= t <= maxDistance. A ray that starts
/// inside the shape hits at distance 0 with normal -dir.
bool RayCast(const WorldShape& shape, const glm::vec3& origin, const glm::vec3& dir,
             float maxDistance, RayHit& hit);

}  // namespace engine::physics

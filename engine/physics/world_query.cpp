// PhysicsWorld's queries: overlap of a box or sphere, and ray casts.

#include "engine/physics/world.h"

#include "engine/physics/world_state.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine::physics {
namespace {

// Answers overlap and ray queries against the collider poses currently stored in the world state,
// without changing that state. Both overlap calls build a temporary shape and share one routine,
// which gathers candidates from the static grid, the resting movers and the restless list, then
// returns ids in creation order. A ray cast instead keeps a single nearest hit, walking the static
// grid first and then the movers. Geometry is tested before the filter, so the caller's callback
// sees only colliders that were actually hit.
bool Accepts(const WorldState& s, std::uint32_t slot, const QueryFilter& filter) {
    const Collider& c = s.colliders[slot];
    if (!c.enabled) return false;
    if (c.trigger && !filter.includeTriggers) return false;
    if ((c.layers & filter.layerMask) == 0) return false;
    return filter.accept == nullptr || filter.accept(filter.context, {slot, c.generation}, c.user);
}

std::size_t OverlapShape(const WorldState& s, const WorldShape& shape, const QueryFilter& filter,
                         std::vector<ColliderId>& out) {
    out.clear();
    const Aabb bounds = Bounds(shape);
    auto test = [&](std::uint32_t slot) {
        const Collider& c = s.colliders[slot];
        if (!c.bounds.Overlaps(bounds) || !Overlap(shape, c.world)) return;
        if (Accepts(s, slot, filter)) out.push_back({slot, c.generation});
    };
    s.grid.Query(bounds, test);
    s.restingMovers.Query(bounds, test);
    for (const std::uint32_t slot : s.restless) {
        // The restless list may hold stale slots, for colliders gone, disabled or made static, so
        // each is checked before its shape is used.
        if (s.IsMover(s.colliders[slot])) test(slot);
    }
    std::sort(out.begin(), out.end(), [&s](ColliderId a, ColliderId b) {
        return s.colliders[a.index].serial < s.colliders[b.index].serial;
    });
    // Sorting by serial puts repeats of a slot side by side, which is what lets unique remove
    // them.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out.size();
}

}  // namespace

std::size_t PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                     const glm::quat& rotation, const QueryFilter& filter,
                                     std::vector<ColliderId>& out) const {
    WorldShape shape;
    shape.center = center;
    shape.axes = glm::mat3_cast(rotation);
    // A negative extent gives the same box: (-1, 2, 3) becomes (1, 2, 3).
    shape.half = glm::abs(halfExtents);
    return OverlapShape(*state_, shape, filter, out);
}

std::size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                        const QueryFilter& filter,
                                        std::vector<ColliderId>& out) const {
    WorldShape shape;
    shape.center = center;
    shape.radius = std::abs(radius);
    return OverlapShape(*state_, shape, filter, out);
}

std::optional<RaycastHit> PhysicsWorld::RayCast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance,
                                                const QueryFilter& filter) const {
    const WorldState& s = *state_;
    const float length = glm::length(direction);
    // The negated comparisons also reject NaN; a maxDistance of zero is still allowed.
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
    // Distances are in world units whatever the direction's length: (0, 0, 5) with maxDistance 10
    // reaches 10 units, not 50.
    const glm::vec3 dir = direction / length;
    std::optional<RaycastHit> best;
    std::uint64_t bestSerial = 0;
    auto test = [&](std::uint32_t slot) {
        const Collider& c = s.colliders[slot];
        const float limit = best ? best->distance : maxDistance;
        RayHit hit;
        // Qualified because the member function of the same name would hide the shape test.
        if (!physics::RayCast(c.world, origin, dir, limit, hit)) return;
        // Equal distances go to the older collider, so the answer never depends on the
        // order in which candidates were found.
        if (best && (hit.distance > best->distance ||
                     (hit.distance == best->distance && c.serial > bestSerial))) {
            return;
        }
        // Filtering before best is updated means a rejected collider never shortens the ray, so
        // one behind it can still be found.
        if (!Accepts(s, slot, filter)) return;
        best = RaycastHit{{slot, c.generation}, c.user, hit.distance, hit.point, hit.normal};
        bestSerial = c.serial;
    };
    s.grid.Ray(origin, dir, maxDistance, [&](std::uint32_t slot) {
        test(slot);
        return best ? best->distance : maxDistance;
    });
    for (const std::uint32_t slot : s.movers) test(slot);
    return best;
}

}  // namespace engine::physics

/*
 * Answers box, sphere and ray queries by handing them to the handle-based physics world and
 * turning what it finds back into Collider pointers. Each query first pushes pending transform
 * changes, because the physics world tests the poses it holds, and only then converts the filter
 * and asks. Overlap queries gather handles in a per-thread list and look up each one's user value,
 * while a ray hit already carries its own. The overloads that return a vector forward to the ones
 * that fill the caller's.
 */
#include "engine/physics/physics.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {

// Reverses the cast PhysicsSystem::Enter makes when it stores the component's address as the
// collider's user value, so both sides must agree on that meaning.
Collider* ColliderOf(std::uint64_t user) {
    return reinterpret_cast<Collider*>(static_cast<std::uintptr_t>(user));
}

bool HasTag(void* context, physics::ColliderId, std::uint64_t user) {
    return ColliderOf(user)->gameObject().tag() == *static_cast<const std::string*>(context);
}

// The result borrows `filter.tag` by address, so it must not outlive `filter`; the queries here
// use it only within the call it is built for.
physics::QueryFilter ToWorld(const PhysicsFilter& filter) {
    physics::QueryFilter f;
    f.layerMask = filter.layerMask;
    f.includeTriggers = filter.includeTriggers;
    // With an empty tag no callback is installed, so colliders are not narrowed by tag.
    if (!filter.tag.empty()) {
        f.accept = &HasTag;
        // The context pointer is not const, hence the cast; HasTag restores the const and only
        // reads the string.
        f.context = const_cast<std::string*>(&filter.tag);
    }
    return f;
}

// The system, brought up to date with the transforms; null when the world has no physics.
PhysicsSystem* Synced(World& world) {
    PhysicsSystem* system = world.GetSystem<PhysicsSystem>();
    if (system != nullptr) system->SyncTransforms();
    return system;
}

std::size_t ToColliders(const PhysicsSystem& system, const std::vector<physics::ColliderId>& ids,
                        std::vector<Collider*>& out) {
    out.clear();
    for (const physics::ColliderId id : ids) {
        // One pointer per handle, in the same order, which keeps the physics world's ordering for
        // the caller.
        out.push_back(ColliderOf(system.physicsWorld().GetUser(id)));
    }
    return out.size();
}

// Query results pass through here before they become components; kept to avoid allocating,
// one per thread, so worlds on other threads can query at the same time.
std::vector<physics::ColliderId>& Scratch() {
    static thread_local std::vector<physics::ColliderId> ids;
    return ids;
}

}  // namespace

std::vector<Collider*> Physics::OverlapBox(World& world, const glm::vec3& center,
                                           const glm::vec3& halfExtents, const glm::quat& rotation,
                                           const PhysicsFilter& filter) {
    std::vector<Collider*> out;
    OverlapBox(world, center, halfExtents, rotation, filter, out);
    return out;
}

std::size_t Physics::OverlapBox(World& world, const glm::vec3& center, const glm::vec3& halfExtents,
                                const glm::quat& rotation, const PhysicsFilter& filter,
                                std::vector<Collider*>& out) {
    // Cleared before the early return, so a world without physics leaves no results from an
    // earlier query in `out`.
    out.clear();
    PhysicsSystem* system = Synced(world);
    if (system == nullptr) return 0;
    // The next overlap query on this thread reuses this list, so its contents are copied into
    // `out` before returning.
    std::vector<physics::ColliderId>& ids = Scratch();
    system->physicsWorld().OverlapBox(center, halfExtents, rotation, ToWorld(filter), ids);
    return ToColliders(*system, ids, out);
}

std::vector<Collider*> Physics::OverlapSphere(World& world, const glm::vec3& center, float radius,
                                              const PhysicsFilter& filter) {
    std::vector<Collider*> out;
    OverlapSphere(world, center, radius, filter, out);
    return out;
}

std::size_t Physics::OverlapSphere(World& world, const glm::vec3& center, float radius,
                                   const PhysicsFilter& filter, std::vector<Collider*>& out) {
    out.clear();
    PhysicsSystem* system = Synced(world);
    if (system == nullptr) return 0;
    std::vector<physics::ColliderId>& ids = Scratch();
    system->physicsWorld().OverlapSphere(center, radius, ToWorld(filter), ids);
    return ToColliders(*system, ids, out);
}

std::optional<RaycastHit> Physics::Raycast(World& world, const glm::vec3& origin,
                                           const glm::vec3& direction, float maxDistance,
                                           const PhysicsFilter& filter) {
    PhysicsSystem* system = Synced(world);
    if (system == nullptr) return std::nullopt;
    const std::optional<physics::RaycastHit> hit =
        system->physicsWorld().RayCast(origin, direction, maxDistance, ToWorld(filter));
    if (!hit) return std::nullopt;
    return RaycastHit{ColliderOf(hit->user), hit->distance, hit->point, hit->normal};
}

}  // namespace engine

#pragma once
// The physics of a world's scene objects: their colliders and rigid bodies (collider.h,
// rigidbody.h) in a PhysicsWorld (world.h), stepped in the frame's physics phase, with each
// step's contacts delivered to the objects' components.
//
// Each fixed step, after the components' FixedUpdate, OnFixedStep
//   1. pushes the world placement (position, rotation, lossy scale) of every object that was
//      moved, turned, scaled or re-parented since the last step to the colliders and bodies on
//      it and below it. Transforms tell the system when they change (TransformListener), so
//      nothing is polled: ten thousand still triggers cost nothing per step;
//   2. steps the world by the fixed step (World::fixedDeltaTime, 0.02 s by default);
//   3. writes the pose of every dynamic body that moved back to its object's transform;
//   4. delivers the step's contacts, as below.
//
// Which pairs report:
// - trigger pairs — at least one of the two colliders is a trigger and at least one of them
//   belongs to a body (kinematic or dynamic): OnTriggerEnter then OnTriggerStay in the step
//   in which the overlap starts, OnTriggerStay in every later step it lasts, OnTriggerExit in
//   the first step without it. Bodies are swept: one that passes right through a thin trigger
//   within a step overlaps it in that step, and exits in the next. Not swept: the first step
//   after a collider comes into the world, and moves of more than 2 m in one step (teleports).
// - solid pairs — two solid colliders, at least one on a dynamic body: OnCollisionEnter once
//   when they come into contact. The contact ends silently when they part.
//
// Delivery follows the world's event order: pairs in the order their overlap began (earlier
// steps first; pairs begun in the same step by the creation order of the trigger's collider,
// then of the other), and one pair's entry, stay and exit in that order. An event is
// delivered only if both its colliders are still in the world when its turn comes (a callback
// that disabled, deactivated or destroyed one drops its later events). Then it goes to every
// component of the first collider's object — the trigger's; of two triggers, or two solids,
// the older collider's — in component order, then to every component of the other collider's
// object. Once begun, an event reaches both objects whatever the callbacks do meanwhile: a
// bone destroyed by the dog's first component still reaches the dog's next one, and a hand
// that switches its own collider off in its exit still lets the dog hear that exit.
//
// A component hears a contact only if, at that moment, it is enabled, on an active object,
// and its destruction has not been requested. (Some engines also call disabled behaviours'
// trigger handlers; here a disabled component hears nothing.) Every call is guarded: an
// exception escaping it is logged naming the object and the hook, and delivery goes on.
//
// Contacts are delivered to the collider's own object, not to the object of the body it
// belongs to when that is an ancestor.
//
// The engine installs the system with the other facilities (engine::InstallEngineSystems);
// PhysicsSystem::Of finds it. A step allocates nothing once its
// lists have grown to the level's needs.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/world.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsSystem final : public WorldSystem, private TransformListener {
public:
    /// The world's physics system (installed at start-up). It runs in the physics phase:
    /// OnFixedStep, once per fixed step.
    static PhysicsSystem& Of(World& world);

    explicit PhysicsSystem(World& world, const physics::WorldSettings& settings = {});
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// The simulation itself: gravity, settings, and direct access for tools and tests.
    /// Colliders and bodies of components belong to their components; leave them alone.
    [[nodiscard]] physics::PhysicsWorld& physicsWorld() { return physics_; }
    [[nodiscard]] const physics::PhysicsWorld& physicsWorld() const { return physics_; }

    /// Pushes every transform change made since the last step now. The queries (physics.h)
    /// call it, so they see objects where they are; the step calls it first thing.
    void SyncTransforms();

    void OnFixedStep(World& world, double dt) override;

private:
    friend class Collider;
    friend class Rigidbody;

    // Every object that carries a collider or body in the world, and each of its ancestors,
    // has a node; `count` is the number of such components in its subtree, so a transform
    // change of an object without one is rejected by one lookup and a push walks only the
    // branches that lead to one.
    struct Node {
        GameObject* parent = nullptr;  // the parent `count` was added to
        std::uint32_t count = 0;
        std::uint64_t queued = 0;          // the sync in which it was last queued
        Rigidbody* body = nullptr;         // this object's body in the world
        std::vector<Collider*> colliders;  // this object's colliders in the world
    };
    // A world placement, carried down the hierarchy as Transform computes it.
    struct Placement {
        glm::mat4 matrix{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

    // Components come and go (Collider and Rigidbody call these from their steps).
    void Enter(Collider& collider);
    void Leave(Collider& collider, bool remove);
    void Enter(Rigidbody& body);
    void Leave(Rigidbody& body);

    // TransformListener.
    void OnTransformChanged(GameObject& object) override;
    void OnParentChanged(GameObject& object) override;

    Node& Track(GameObject& object);
    void Untrack(GameObject& object);
    void AddCount(GameObject* from, std::int64_t delta);
    [[nodiscard]] Rigidbody* FindBody(const GameObject& object) const;
    void Reattach(GameObject& object);
    void Push(GameObject& object, Node& node, const Placement& placement);
    [[nodiscard]] static Placement PlacementOf(const Transform& transform);
    [[nodiscard]] static Placement ChildPlacement(const Placement& parent, const Transform& child);
    void WriteBack();
    void Dispatch();

    World& world_;
    physics::PhysicsWorld physics_;
    std::unordered_map<const GameObject*, Node> nodes_;
    std::vector<Ref<GameObject>> queue_;  // objects moved since the last sync
    std::uint64_t sync_ = 1;
    bool writingBack_ = false;
};

}  // namespace engine

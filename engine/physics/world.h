#pragma once

#include "engine/physics/events.h"
#include "engine/physics/ids.h"
#include "engine/physics/shape.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine::physics {

// PhysicsWorld: trigger volumes, solid contacts and loose rigid bodies for a runner game.
//
// The world knows nothing of scene objects. Whoever owns it (the engine's binding) creates a
// collider per collider component and a body per rigid-body component, stores the owning
// component in ColliderDesc::user, keeps the ids, and once per fixed step does this:
//
//   for each collider whose owner moved or scaled:   world.SetColliderPose(id, pos, rot, scale);
//   for each kinematic body (or teleported dynamic): world.SetBodyPose(id, pos, rot);
//   world.Step(0.02f);
//   for (BodyId id : world.MovedBodies())            owner.SetPose(world.GetBodyPose(id));
//   for (const ContactEvent& e : world.Events()) {
//       if (!world.IsCurrent(e.first, e.firstEpoch) || !world.IsCurrent(e.second, e.secondEpoch))
//           continue;                    // a callback removed or toggled a side: drop it
//       Deliver(e, e.firstUser, e.secondUser);   // first side, then the other, whatever
//       Deliver(e, e.secondUser, e.firstUser);   // the first side's callbacks did
//   }
//
// Callbacks may create, remove, enable, disable and switch anything; Events() is not touched
// until the next Step. Everything is single-threaded and deterministic: the same calls in
// the same order give the same events and poses, bit for bit. A step allocates nothing once
// its arrays have grown to the level's needs.
//
// Units: metres, seconds, kilograms, radians. y is up.

struct WorldSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    /// Mass-normalised kinetic energy (J/kg, i.e. ½v² plus the spin's share) below which a
    /// dynamic body counts as still.
    float sleepThreshold = 0.005f;
    float timeToSleep = 0.5f;       ///< s a body must stay still before it sleeps
    float teleportDistance = 2.0f;  ///< m: a longer move in one step is not swept
    float contactOffset = 0.01f;    ///< m: solid shapes this close touch
    float bounceThreshold = 1.0f;   ///< m/s: slower impacts do not bounce
    float maxAngularSpeed = 50.0f;  ///< rad/s, dynamic bodies
    int velocityIterations = 8;
    int positionIterations = 3;
};

/// Everything a collider is made from. The owner's pose can be given here or set later.
/// How a collider's surface meets others in solid contacts. A pair uses the average of its
/// two colliders' values.
struct PhysicsMaterial {
    float friction = 0.6f;     ///< Coulomb coefficient
    float restitution = 0.0f;  ///< 0: no bounce, 1: full bounce (impacts under 1 m/s never bounce)
};

struct ColliderDesc {
    ColliderShape shape;
    bool isTrigger = false;
    bool enabled = true;
    std::uint64_t user = 0;    ///< opaque to the world; comes back in events and query hits
    BodyId body;               ///< the body it moves with; null for a static collider
    std::uint32_t layers = 1;  ///< bit mask tested against QueryFilter::layerMask
    PhysicsMaterial material;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

/// Everything a rigid body is made from. Mass, centre of mass and inertia are worked out from
/// the solid colliders attached to it (uniform density); with none, it is a 1 m cube's.
struct BodyDesc {
    bool isKinematic = false;
    float mass = 1.0f;  ///< kg; values <= 0 are taken as 1
    bool useGravity = true;
    glm::vec3 velocity{0.0f};         ///< m/s
    glm::vec3 angularVelocity{0.0f};  ///< rad/s, world axes
    float linearDamping = 0.0f;       ///< 1/s: v *= 1 / (1 + dt·damping) each step
    float angularDamping = 0.05f;     ///< 1/s, the same for the spin
    glm::vec3 position{0.0f};         ///< the owner's origin, not the centre of mass
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t user = 0;
};

struct BodyPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Which colliders a query considers.
struct QueryFilter {
    std::uint32_t layerMask = ~std::uint32_t{0};
    bool includeTriggers = true;
    /// Optional last word on each candidate that passed the mask; `context` is passed back.
    bool (*accept)(void* context, ColliderId collider, std::uint64_t user) = nullptr;
    void* context = nullptr;
};

struct RaycastHit {
    ColliderId collider;
    std::uint64_t user = 0;
    float distance = 0.0f;  ///< m along the ray
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  ///< unit, outward from the collider hit
};

struct WorldState;

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    [[nodiscard]] const WorldSettings& settings() const;

    // --- Colliders ---------------------------------------------------------------------
    // A collider without a body is static: it sits in a spatial grid and costs nothing per
    // step unless a body comes near it. It may still be moved, resized or scaled (that
    // re-files it in the grid), but such moves are never swept. Colliders on bodies are the
    // movers; they are swept against triggers.
    //
    // Every change takes effect at the next step, and the contact state it ends is ended
    // silently: disabling or removing a collider, or detaching it from its body (or removing
    // the body), drops its overlaps without an exit, and bumps its epoch so that its events
    // already handed out for this step can be dropped (IsCurrent). Enabling it again inside a
    // volume gives a new enter. The first step after a collider is created, enabled or
    // attached is not swept.

    [[nodiscard]] ColliderId CreateCollider(const ColliderDesc& desc);
    /// Stale ids are ignored. Safe during event dispatch.
    void RemoveCollider(ColliderId id);
    [[nodiscard]] bool IsValid(ColliderId id) const;

    /// The owner's world pose; scale applies to the shape (see PlaceShape). Call it when the
    /// owner moved or scaled: setting an unchanged pose costs a compare.
    void SetColliderPose(ColliderId id, const glm::vec3& position, const glm::quat& rotation,
                         const glm::vec3& scale);
    void SetColliderShape(ColliderId id, const ColliderShape& shape);
    /// Shorthand for a box collider resized in place (the same as SetColliderShape).
    void SetBoxShape(ColliderId id, const glm::vec3& center, const glm::vec3& size);
    /// Trigger and solid pairs are told apart at each step. When a pair changes kind, the old
    /// contact ends as if the shapes had parted (a trigger pair sends its exit) and the new
    /// kind begins in the same step.
    void SetTrigger(ColliderId id, bool isTrigger);
    void SetEnabled(ColliderId id, bool enabled);
    /// Attaches to `body` (null: makes the collider static). Its pose relative to the body is
    /// taken at the next step from the poses last set for both.
    void SetColliderBody(ColliderId id, BodyId body);
    void SetLayers(ColliderId id, std::uint32_t layers);
    void SetMaterial(ColliderId id, float friction, float restitution);

    [[nodiscard]] bool IsEnabled(ColliderId id) const;
    [[nodiscard]] bool IsTrigger(ColliderId id) const;
    [[nodiscard]] BodyId GetColliderBody(ColliderId id) const;
    [[nodiscard]] std::uint64_t GetUser(ColliderId id) const;
    [[nodiscard]] ColliderShape GetShape(ColliderId id) const;
    /// The placed shape (after scale) and its bounds, as the next query or step sees them.
    [[nodiscard]] WorldShape GetWorldShape(ColliderId id) const;
    [[nodiscard]] Aabb GetBounds(ColliderId id) const;
    /// Changes whenever the collider's overlaps are ended silently (see above).
    [[nodiscard]] std::uint32_t GetEpoch(ColliderId id) const;
    /// True when `id` is live, enabled and still at `epoch`: an event carrying that epoch may
    /// be delivered.
    [[nodiscard]] bool IsCurrent(ColliderId id, std::uint32_t epoch) const;

    // --- Bodies ------------------------------------------------------------------------
    // Kinematic bodies are moved by their owner: SetBodyPose before the step, and the world
    // derives their velocity from the previous step's pose, to push dynamic bodies and to
    // sweep. Dynamic bodies are moved by the world; read GetBodyPose after the step. Switching
    // between the two takes effect at the next step. Impulses are applied at the start of the
    // next step at which the body is dynamic, so one added while it is still kinematic is
    // kept until it becomes dynamic.

    [[nodiscard]] BodyId CreateBody(const BodyDesc& desc);
    /// Its colliders stay and become static (their overlaps end silently). Stale ids ignored.
    void RemoveBody(BodyId id);
    [[nodiscard]] bool IsValid(BodyId id) const;

    /// Kinematic: where the owner put it for this step. Dynamic: a teleport (velocity kept,
    /// body woken). An unchanged pose costs a compare.
    void SetBodyPose(BodyId id, const glm::vec3& position, const glm::quat& rotation);
    /// The owner's origin and rotation as of the last step (or as last set).
    [[nodiscard]] BodyPose GetBodyPose(BodyId id) const;
    void SetKinematic(BodyId id, bool isKinematic);
    [[nodiscard]] bool IsKinematic(BodyId id) const;
    void SetMass(BodyId id, float mass);
    void SetUseGravity(BodyId id, bool useGravity);
    void SetDamping(BodyId id, float linear, float angular);
    /// Dynamic state; wakes the body.
    void SetVelocity(BodyId id, const glm::vec3& velocity);
    void SetAngularVelocity(BodyId id, const glm::vec3& angularVelocity);
    /// Dynamic: the body's velocity. Kinematic: the velocity of its last scripted move.
    [[nodiscard]] glm::vec3 GetVelocity(BodyId id) const;
    [[nodiscard]] glm::vec3 GetAngularVelocity(BodyId id) const;
    /// Impulse at the centre of mass (N·s): Δv = impulse / mass.
    void AddImpulse(BodyId id, const glm::vec3& impulse);
    /// Angular impulse (N·m·s, world axes): Δω = I⁻¹ · impulse.
    void AddTorqueImpulse(BodyId id, const glm::vec3& impulse);
    [[nodiscard]] bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);
    /// BodyDesc::user.
    [[nodiscard]] std::uint64_t GetUser(BodyId id) const;
    /// The dynamic bodies the last step moved (those awake during it), by creation: the only
    /// ones whose pose may differ from what it was before the step. Valid until the next
    /// Step; a body removed since is left out.
    [[nodiscard]] std::span<const BodyId> MovedBodies() const;

    // --- Simulation --------------------------------------------------------------------

    /// Advances by `dt` seconds (the game uses a fixed 0.02) and fills Events(). dt <= 0 does
    /// nothing but clear the events.
    void Step(float dt);
    /// This step's contact events in delivery order. Valid until the next Step.
    [[nodiscard]] std::span<const ContactEvent> Events() const;
    [[nodiscard]] std::uint64_t stepCount() const;

    // --- Queries -----------------------------------------------------------------------
    // Against every enabled collider as last placed (poses set since the last step
    // included). Results are ordered by collider creation, so they are deterministic.

    /// Colliders touching the oriented box; written to `out` (cleared first). Returns the count.
    std::size_t OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                           const glm::quat& rotation, const QueryFilter& filter,
                           std::vector<ColliderId>& out) const;
    /// Colliders touching the sphere; written to `out` (cleared first). Returns the count.
    std::size_t OverlapSphere(const glm::vec3& center, float radius, const QueryFilter& filter,
                              std::vector<ColliderId>& out) const;
    /// Nearest hit of origin + t·direction, 0 <= t <= maxDistance; `direction` need not be
    /// unit length (a zero one hits nothing).
    [[nodiscard]] std::optional<RaycastHit> RayCast(const glm::vec3& origin,
                                                    const glm::vec3& direction, float maxDistance,
                                                    const QueryFilter& filter = {}) const;

private:
    std::unique_ptr<WorldState> state_;
};

}  // namespace engine::physics

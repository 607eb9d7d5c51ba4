#pragma once

// Private to the physics library: the data behind PhysicsWorld, shared by world.cpp (the API),
// world_step.cpp (the step) and world_query.cpp (the queries).

#include "engine/physics/broadphase.h"
#include "engine/physics/collide.h"
#include "engine/physics/key_map.h"
#include "engine/physics/solver.h"
#include "engine/physics/world.h"

#include <cstdint>
#include <vector>

namespace engine::physics {

inline constexpr std::uint32_t kNone = ~std::uint32_t{0};

struct Collider {
    std::uint32_t generation = 0;
    bool alive = false;
    bool enabled = true;
    bool trigger = false;
    bool relativeDirty = true;  // pose set since the last step: re-derive the pose on the body
    bool hasPrevious = false;   // prevCenter is valid, so the next move may be swept
    bool inDirtyList = false;
    ColliderShape shape;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    WorldShape world;
    Aabb bounds;
    std::uint32_t body = kNone;
    glm::vec3 relPosition{0.0f};  // pose relative to the body's origin
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 prevCenter{0.0f};  // world.center at the end of the last step
    glm::vec3 motion{0.0f};      // this step's swept translation (0 when not swept)
    float margin = 0.0f;         // this step's speculative contact distance
    std::uint32_t epoch = 1;
    std::uint32_t pairCount = 0;  // pairs in the table that name this collider
    std::uint64_t user = 0;
    std::uint64_t serial = 0;  // creation order
    std::uint32_t layers = 1;
    float friction = 0.6f;
    float restitution = 0.0f;
    Aabb dirtyBounds;  // statics: union of old and new bounds since the last step
    // Movers: its last trigger look was made at rest, and nothing about it has changed since
    // (any placement or setting clears `resting`). Its trigger pairs then hold as they were,
    // but for statics changed near it. A mover is either resting, filed in
    // WorldState::restingMovers, or in WorldState::restless.
    bool resting = false;
    bool inRestless = false;
    std::uint64_t lookedStep = 0;  // the step of its last look among the statics
};

struct Body {
    std::uint32_t generation = 0;
    bool alive = false;
    bool kinematic = false;
    bool useGravity = true;
    bool sleeping = false;
    bool massDirty = true;
    bool hasPrevious = false;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float sleepTimer = 0.0f;
    glm::vec3 position{0.0f};  // owner's origin
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 prevPosition{0.0f};
    glm::quat prevRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 velocity{0.0f};  // of the centre of mass
    glm::vec3 angularVelocity{0.0f};
    glm::vec3 kinematicVelocity{0.0f};
    glm::vec3 kinematicAngularVelocity{0.0f};
    glm::vec3 pendingImpulse{0.0f};
    glm::vec3 pendingTorque{0.0f};
    bool hasPending = false;
    bool inPrepare = false;     // in WorldState::prepare
    bool prepareAgain = false;  // its preparation in this step leaves work for the next
    glm::vec3 localCentre{0.0f};
    glm::mat3 inertiaLocal{1.0f};
    glm::mat3 inverseInertiaLocal{1.0f};
    std::vector<std::uint32_t> colliders;     // attached collider slots, in creation order
    std::vector<std::uint32_t> restingPairs;  // dormant solid pairs naming one of its colliders
    std::uint64_t user = 0;
    std::uint64_t serial = 0;
    std::uint32_t solverIndex = 0;
    std::uint64_t solverStep = 0;

    [[nodiscard]] glm::vec3 Centre() const { return position + rotation * localCentre; }
};

enum class PairKind : std::uint8_t { None, Trigger, Solid };

struct CachedPoint {
    glm::vec3 position{0.0f};
    float normalImpulse = 0.0f;
    float tangentImpulse[2] = {0.0f, 0.0f};
};

struct Pair {
    bool alive = false;
    bool inMap = false;
    bool touching = false;  // solid: within the contact offset (CollisionBegin was sent)
    bool dormant = false;   // solid: in WorldState::dormant rather than solids
    std::uint32_t dormantIndex = 0;
    PairKind kind = PairKind::None;
    std::uint32_t first = 0;  // collider slots, in delivery order
    std::uint32_t second = 0;
    std::uint64_t firstSerial = 0;
    std::uint64_t secondSerial = 0;
    std::uint64_t seenStep = 0;
    int cachedCount = 0;
    CachedPoint cache[4];
    glm::vec3 beginPoint{0.0f};
    glm::vec3 beginNormal{0.0f};
};

struct WorldState {
    WorldSettings settings;
    std::uint64_t step = 0;
    std::uint64_t nextSerial = 1;

    std::vector<Collider> colliders;
    std::vector<std::uint32_t> freeColliders;
    std::vector<Body> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::vector<std::uint32_t> movers;  // enabled colliders on bodies, by creation
    StaticGrid grid;                    // enabled colliders without a body
    // A level holds many bodies that do nothing, so a step looks only at what is active:
    // the awake dynamic bodies, the bodies something was done to since the last step (pose,
    // colliders, mass, impulse, kind) and the kinematic bodies that moved in it, and the
    // movers that moved or changed since their last look. The rest costs nothing per step.
    std::vector<std::uint32_t> awake;         // dynamic bodies not sleeping, by creation
    std::size_t sleeping = 0;                 // bodies asleep
    std::vector<std::uint32_t> prepare;       // bodies the next step must prepare, in any order
    std::vector<BodyId> moved;                // dynamic bodies the last step moved, by creation
    std::vector<std::uint32_t> restless;      // movers not resting, in any order (may hold stale
                                              // slots: a collider gone, disabled or made static)
    StaticGrid restingMovers;                 // resting movers, under their bounds
    std::vector<std::uint32_t> dirtyStatics;  // solid statics moved or resized since the last step
    // Where statics changed since the last step (added, removed, moved, reshaped, switched),
    // so that a resting mover far from every change need not look again. Past kMaxStaticChanges
    // entries it counts as a change everywhere.
    static constexpr std::size_t kMaxStaticChanges = 64;
    std::vector<Aabb> staticChanges;
    bool staticsChangedEverywhere = false;

    std::vector<Pair> pairs;
    std::vector<std::uint32_t> freePairs;
    KeyMap pairIndex;                   // collider slot pair -> pair
    std::vector<std::uint32_t> order;   // begun trigger pairs, in delivery order
    std::vector<std::uint32_t> solids;  // solid pairs (any order: they send nothing on stay)
    // Solid pairs of which neither side is awake: they hold, unlooked at, until one of their
    // bodies wakes or changes kind, or a side changes between trigger and solid.
    std::vector<std::uint32_t> dormant;

    std::vector<ContactEvent> events;
    std::vector<std::uint32_t> dropWakes;  // DropPairs' bodies to wake

    // Step scratch, kept to avoid allocating.
    std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> lookers;  // movers to look among the statics or sweep
    std::vector<std::uint32_t> woken;
    std::vector<std::uint32_t> settling;  // restless colliders of sleeping bodies
    std::vector<Aabb> reaches;            // boxes to find resting movers in
    std::vector<std::uint32_t> fresh;     // pairs begun in this step
    struct MoverBox {
        Aabb bounds;
        std::uint64_t serial;
        std::uint32_t slot;
    };
    std::vector<MoverBox> moverBoxes;
    std::vector<SolverBody> solverBodies;
    std::vector<SolverContact> solverContacts;
    std::vector<std::uint32_t> contactPairs;  // pair of each solver contact
    std::vector<std::uint32_t> solverOwners;  // body slot of each solver body (kNone: static)

    // --- Helpers shared by the three files --------------------------------------------
    Collider* Get(ColliderId id);
    [[nodiscard]] const Collider* Get(ColliderId id) const;
    Body* Get(BodyId id);
    [[nodiscard]] const Body* Get(BodyId id) const;

    [[nodiscard]] PairKind KindOf(const Collider& a, const Collider& b) const;
    [[nodiscard]] bool IsDynamic(std::uint32_t bodySlot) const {
        return bodySlot != kNone && !bodies[bodySlot].kinematic;
    }
    static std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
    }
    /// Finds or makes the pair for slots (a, b) of `kind`; `created` tells which.
    std::uint32_t AcquirePair(std::uint32_t a, std::uint32_t b, PairKind kind, bool& created);
    void FreePair(std::uint32_t pair);
    void Doze(std::uint32_t pair);  // a solid pair, out of `solids`, becomes dormant
    /// A dormant pair goes back into `solids`, to be looked at by the next emission.
    void Rouse(std::uint32_t pair);
    void LeaveDormant(std::uint32_t pair);
    /// Rouses the dormant pairs of the body.
    void RouseBody(std::uint32_t bodySlot);
    /// Rouses the dormant pairs naming the collider (a body's: all of the body's).
    void RouseCollider(std::uint32_t slot);
    /// Ends every pair naming `slot` without events, wakes the dynamic bodies it touched.
    void DropPairs(std::uint32_t slot);
    void WakeBody(std::uint32_t bodySlot);
    void SleepBody(std::uint32_t bodySlot);  // an awake dynamic body falls asleep
    /// Out of the awake or sleeping list, before it turns kinematic or goes.
    void SetAside(std::uint32_t bodySlot);
    void AddAwake(std::uint32_t bodySlot);
    /// The next step prepares the body (something about its pose, colliders or mass changed).
    void QueueBody(std::uint32_t bodySlot);
    [[nodiscard]] bool IsMover(const Collider& c) const {
        return c.alive && c.enabled && c.body != kNone;
    }
    [[nodiscard]] std::uint32_t SlotOf(const Collider& c) const {
        return static_cast<std::uint32_t>(&c - colliders.data());
    }
    /// The collider is no longer resting: a mover leaves restingMovers for restless.
    void Unrest(Collider& c);

    void PlaceCollider(Collider& c);          // world shape and bounds from the owner pose
    void FileCollider(std::uint32_t slot);    // into the grid or the movers, if enabled
    void UnfileCollider(std::uint32_t slot);  // out of both
    void MarkStaticDirty(std::uint32_t slot, const Aabb& oldBounds);
    /// Notes a change of `c` covering `area`: a static (enabled) records the area; a mover
    /// stops resting.
    void NoteChange(Collider& c, const Aabb& area);
    void UpdateMass(Body& b);
};

}  // namespace engine::physics

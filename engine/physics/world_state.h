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
    // Movers: its last trigger look among the statics was made at rest and found the
    // `restCount` statics in `restPartners` (serial order), and nothing about it has changed
    // since (any placement or setting clears `resting`).
    static constexpr std::uint32_t kMaxRestPartners = 4;
    bool resting = false;
    std::uint32_t restCount = 0;
    std::uint32_t restPartners[kMaxRestPartners] = {};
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
    glm::vec3 localCentre{0.0f};
    glm::mat3 inertiaLocal{1.0f};
    glm::mat3 inverseInertiaLocal{1.0f};
    std::vector<std::uint32_t> colliders;  // attached collider slots, in creation order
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
    std::vector<std::uint32_t> bodyOrder;     // live bodies, by creation
    std::vector<std::uint32_t> movers;        // enabled colliders on bodies, by creation
    StaticGrid grid;                          // enabled colliders without a body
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

    std::vector<ContactEvent> events;

    // Step scratch, kept to avoid allocating.
    std::vector<std::uint32_t> candidates;
    std::vector<std::uint32_t> fresh;  // pairs begun in this step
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
    /// Ends every pair naming `slot` without events, wakes the dynamic bodies it touched.
    void DropPairs(std::uint32_t slot);
    void WakeBody(std::uint32_t bodySlot);

    void PlaceCollider(Collider& c);          // world shape and bounds from the owner pose
    void FileCollider(std::uint32_t slot);    // into the grid or the movers, if enabled
    void UnfileCollider(std::uint32_t slot);  // out of both
    void MarkStaticDirty(std::uint32_t slot, const Aabb& oldBounds);
    /// Notes a change of `c` covering `area`: a static (enabled) records the area; a mover
    /// stops resting.
    void NoteChange(Collider& c, const Aabb& area);
    [[nodiscard]] bool StaticChangedNear(const Aabb& box) const;
    void UpdateMass(Body& b);
};

}  // namespace engine::physics

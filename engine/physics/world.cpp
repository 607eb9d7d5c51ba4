/*
 * Keeps colliders and bodies in slot arrays reached through ids that carry a generation, together
 * with the lists that depend on them: pairs, awake bodies, the static grid, movers and changed
 * areas. A PhysicsWorld call resolves its id, changes the slot and lets the WorldState helpers
 * bring those lists up to date. The helpers read a collider's body and enabled flag, and a body's
 * kinematic and sleeping flags, so the old state must be taken out of the lists before a flag
 * changes and the new state filed after it. A stale id makes a setter do nothing and a getter
 * return a default.
 */
#include "engine/physics/world.h"

#include "engine/physics/world_state.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace engine::physics {

// --- WorldState helpers ------------------------------------------------------------------

Collider* WorldState::Get(ColliderId id) {
    // An id is good only while its slot is alive with the same generation. Slot 3 freed at
    // generation 1 comes back at generation 2, so the old id {3, 1} yields null rather than the
    // new collider. The pointer returned goes stale when the vector grows.
    if (id.index >= colliders.size()) return nullptr;
    Collider& c = colliders[id.index];
    return c.alive && c.generation == id.generation ? &c : nullptr;
}

const Collider* WorldState::Get(ColliderId id) const {
    if (id.index >= colliders.size()) return nullptr;
    const Collider& c = colliders[id.index];
    return c.alive && c.generation == id.generation ? &c : nullptr;
}

Body* WorldState::Get(BodyId id) {
    if (id.index >= bodies.size()) return nullptr;
    Body& b = bodies[id.index];
    return b.alive && b.generation == id.generation ? &b : nullptr;
}

const Body* WorldState::Get(BodyId id) const {
    if (id.index >= bodies.size()) return nullptr;
    const Body& b = bodies[id.index];
    return b.alive && b.generation == id.generation ? &b : nullptr;
}

PairKind WorldState::KindOf(const Collider& a, const Collider& b) const {
    if (!a.enabled || !b.enabled) return PairKind::None;
    // Tested before the trigger flags, so a trigger does not pair with other parts of its own body
    // either.
    if (a.body != kNone && a.body == b.body) return PairKind::None;  // parts of one body
    const bool anyBody = a.body != kNone || b.body != kNone;
    // Any body will do for a trigger, so a kinematic trigger against a static wall is a Trigger
    // pair. Two solids need a dynamic side: the same kinematic body as a solid against that wall
    // gives None.
    if (a.trigger || b.trigger) return anyBody ? PairKind::Trigger : PairKind::None;
    return IsDynamic(a.body) || IsDynamic(b.body) ? PairKind::Solid : PairKind::None;
}

// Returns the pair of two collider slots, making one if none of this kind is mapped; `created`
// tells which happened. Making one may grow `pairs`, so references into it held by a caller do not
// survive the call.
std::uint32_t WorldState::AcquirePair(std::uint32_t a, std::uint32_t b, PairKind kind,
                                      bool& created) {
    const std::uint64_t key = PairKey(a, b);
    const std::uint32_t found = pairIndex.Find(key);
    if (found != KeyMap::kMissing) {
        Pair& old = pairs[found];
        if (old.kind == kind) {
            created = false;
            return found;
        }
        // The pair changed kind. A trigger pair stays in `order` unseen and sends its exit
        // at emission; a solid one sends nothing and goes now.
        pairIndex.Erase(key);
        // Once unmapped, the old pair must not erase the key when it is freed, since by then the
        // key may belong to its successor.
        old.inMap = false;
        if (old.kind == PairKind::Solid) {
            // A dormant pair is not in `solids`; FreePair takes it out of `dormant` instead.
            if (!old.dormant) solids.erase(std::find(solids.begin(), solids.end(), found));
            FreePair(found);
        }
    }
    std::uint32_t index;
    if (!freePairs.empty()) {
        index = freePairs.back();
        freePairs.pop_back();
    } else {
        index = static_cast<std::uint32_t>(pairs.size());
        pairs.emplace_back();
    }
    Pair& p = pairs[index];
    // A reused slot still holds the previous pair's data, so it is reset in full before the fields
    // are set.
    p = Pair{};
    p.alive = true;
    p.inMap = true;
    p.kind = kind;
    const Collider& ca = colliders[a];
    const Collider& cb = colliders[b];
    // Delivery order: the trigger first; otherwise (two triggers, or two solids) the older.
    bool aFirst = ca.serial < cb.serial;
    if (kind == PairKind::Trigger && ca.trigger != cb.trigger) aFirst = ca.trigger;
    p.first = aFirst ? a : b;
    p.second = aFirst ? b : a;
    p.firstSerial = colliders[p.first].serial;
    p.secondSerial = colliders[p.second].serial;
    pairIndex.Insert(key, index);
    // These counts let DropPairs and RouseCollider return at once for a collider without pairs;
    // FreePair lowers them again.
    ++colliders[a].pairCount;
    ++colliders[b].pairCount;
    if (kind == PairKind::Trigger) {
        fresh.push_back(index);
    } else {
        solids.push_back(index);
    }
    created = true;
    return index;
}

// Releases the pair's slot, its map entry and its dormant entries. It does not touch `order` or
// `solids`: the caller removes the index there, or a reused slot would be listed twice. Freeing a
// pair that is already dead does nothing.
void WorldState::FreePair(std::uint32_t index) {
    Pair& p = pairs[index];
    if (!p.alive) return;
    // Must come while the pair still names its colliders and they still have their bodies, because
    // LeaveDormant finds the resting lists through them.
    if (p.dormant) LeaveDormant(index);
    if (p.inMap) pairIndex.Erase(PairKey(p.first, p.second));
    --colliders[p.first].pairCount;
    --colliders[p.second].pairCount;
    p.alive = false;
    p.inMap = false;
    freePairs.push_back(index);
}

// Files a solid pair as dormant, both in the world's list and with each body it touches, so that
// waking either body finds it without a search. It does not remove the pair from `solids`; that is
// left to the caller.
void WorldState::Doze(std::uint32_t index) {
    Pair& p = pairs[index];
    p.dormant = true;
    p.dormantIndex = static_cast<std::uint32_t>(dormant.size());
    dormant.push_back(index);
    for (const std::uint32_t slot : {p.first, p.second}) {
        const std::uint32_t body = colliders[slot].body;
        if (body != kNone) bodies[body].restingPairs.push_back(index);
    }
}

void WorldState::LeaveDormant(std::uint32_t index) {
    Pair& p = pairs[index];
    // Removal in constant time: the last entry fills the gap. Taking 7 out of [4, 7, 9] leaves [4,
    // 9], and pair 9 now remembers index 1. If the pair is itself the last, it is merely
    // overwritten with itself and popped.
    const std::uint32_t last = dormant.back();
    dormant[p.dormantIndex] = last;
    pairs[last].dormantIndex = p.dormantIndex;
    dormant.pop_back();
    for (const std::uint32_t slot : {p.first, p.second}) {
        // This must be the same body as when the pair dozed off, or the search below would find
        // nothing to erase. SetColliderBody therefore drops the pairs before it changes the body.
        const std::uint32_t body = colliders[slot].body;
        if (body == kNone) continue;
        std::vector<std::uint32_t>& list = bodies[body].restingPairs;
        list.erase(std::find(list.begin(), list.end(), index));
    }
    p.dormant = false;
}

void WorldState::Rouse(std::uint32_t index) {
    LeaveDormant(index);
    solids.push_back(index);
}

void WorldState::RouseBody(std::uint32_t bodySlot) {
    // Each Rouse removes the pair from this very list by way of LeaveDormant, which is what ends
    // the loop. The other body's list loses it too.
    std::vector<std::uint32_t>& list = bodies[bodySlot].restingPairs;
    while (!list.empty()) Rouse(list.back());
}

void WorldState::RouseCollider(std::uint32_t slot) {
    const Collider& c = colliders[slot];
    if (c.pairCount == 0) return;
    if (c.body != kNone) {
        RouseBody(c.body);  // its pairs are all in the body's list (with its other parts')
        return;
    }
    // A static collider has no body to list its resting pairs, so all dormant ones are searched.
    // Going backwards is needed because Rouse moves the last entry into the gap, and that entry
    // has already been looked at.
    for (std::size_t i = dormant.size(); i-- > 0;) {
        const Pair& p = pairs[dormant[i]];
        if (p.first == slot || p.second == slot) Rouse(dormant[i]);
    }
}

// Frees every pair of a collider held in `order`, `dormant` or `solids`, and wakes the bodies that
// were in solid contact with it. Pairs still in `fresh` are not searched. The collider must still
// have its old body when this is called.
void WorldState::DropPairs(std::uint32_t slot) {
    if (colliders[slot].pairCount == 0) return;
    auto names = [slot](const Pair& p) { return p.first == slot || p.second == slot; };
    std::size_t kept = 0;
    for (const std::uint32_t index : order) {
        if (names(pairs[index])) {
            FreePair(index);
        } else {
            // Compacting in place keeps the remaining pairs in their sequence, on which the
            // delivery order rests.
            order[kept++] = index;
        }
    }
    order.resize(kept);
    // Whatever rested on it must notice that it is gone (woken once the lists are done with:
    // waking rouses dormant pairs into `solids`).
    dropWakes.clear();
    for (std::size_t i = dormant.size(); i-- > 0;) {
        const std::uint32_t index = dormant[i];
        const Pair& p = pairs[index];
        if (!names(p)) continue;
        // The bodies are noted before the pair is freed. A static side adds kNone, which WakeBody
        // ignores.
        dropWakes.push_back(colliders[p.first].body);
        dropWakes.push_back(colliders[p.second].body);
        FreePair(index);  // takes the last one's place, already looked at
    }
    kept = 0;
    for (const std::uint32_t index : solids) {
        const Pair& p = pairs[index];
        if (names(p)) {
            dropWakes.push_back(colliders[p.first].body);
            dropWakes.push_back(colliders[p.second].body);
            FreePair(index);
        } else {
            solids[kept++] = index;
        }
    }
    solids.resize(kept);
    // A body may be listed several times; after the first wake the others only reset its sleep
    // timer.
    for (const std::uint32_t body : dropWakes) WakeBody(body);
}

// Brings a sleeping dynamic body back among the awake ones and its dormant pairs back into
// `solids`. For a body already awake it only restarts the sleep timer, and kinematic bodies are
// left alone.
void WorldState::WakeBody(std::uint32_t bodySlot) {
    if (bodySlot == kNone) return;
    Body& b = bodies[bodySlot];
    if (b.kinematic) return;
    if (b.sleeping) {
        // Needs the old `sleeping` flag: with it cleared first, SetAside would search `awake`
        // instead of lowering the count.
        SetAside(bodySlot);
        b.sleeping = false;
        AddAwake(bodySlot);
        RouseBody(bodySlot);
    }
    b.sleepTimer = 0.0f;
}

// Sets the flag and the count only. The caller has to take the body out of `awake`, because
// SetAside no longer looks there once the body is marked asleep.
void WorldState::SleepBody(std::uint32_t bodySlot) {
    bodies[bodySlot].sleeping = true;
    ++sleeping;
}

// Takes a dynamic body out of the awake list or the sleeping count, whichever holds it. Kinematic
// bodies are in neither, so this must run before the kinematic or sleeping flag is changed.
void WorldState::SetAside(std::uint32_t bodySlot) {
    Body& b = bodies[bodySlot];
    if (b.kinematic) return;
    if (b.sleeping) {
        --sleeping;
        return;
    }
    const auto it = std::find(awake.begin(), awake.end(), bodySlot);
    if (it != awake.end()) awake.erase(it);
}

void WorldState::AddAwake(std::uint32_t bodySlot) {
    // Slots are reused, so slot order says nothing about age; the list is sorted by serial. A body
    // with serial 9 goes between those with 8 and 12, however long it slept.
    const auto at = std::lower_bound(
        awake.begin(), awake.end(), bodies[bodySlot].serial,
        [this](std::uint32_t b, std::uint64_t serial) { return bodies[b].serial < serial; });
    awake.insert(at, bodySlot);
}

void WorldState::QueueBody(std::uint32_t bodySlot) {
    // The flag keeps a body in `prepare` at most once, however many of its properties change.
    if (bodySlot == kNone || bodies[bodySlot].inPrepare) return;
    bodies[bodySlot].inPrepare = true;
    prepare.push_back(bodySlot);
}

// Marks a collider as no longer at rest. One that belongs to a body also moves from
// `restingMovers` to `restless`, once; a static one only loses its flag.
void WorldState::Unrest(Collider& c) {
    c.resting = false;
    if (c.body == kNone || c.inRestless) return;  // restless: not in restingMovers
    const std::uint32_t slot = SlotOf(c);
    restingMovers.Remove(slot);
    c.inRestless = true;
    restless.push_back(slot);
}

// Recomputes the world shape and bounds from the collider's own shape and pose. The grid is not
// told: callers must update it for an enabled static, or it keeps the old bounds.
void WorldState::PlaceCollider(Collider& c) {
    c.world = PlaceShape(c.shape, c.position, c.rotation, c.scale);
    c.bounds = Bounds(c.world);
    Unrest(c);
}

// Records where the static scenery changed. Only an enabled collider without a body counts, so
// callers removing a static call this before they change its flag or body, and callers adding one
// call it afterwards.
void WorldState::NoteChange(Collider& c, const Aabb& area) {
    Unrest(c);
    if (c.body != kNone || !c.enabled || staticsChangedEverywhere) return;
    // Beyond the limit single areas are no longer kept, and one flag stands for a change
    // everywhere.
    if (staticChanges.size() >= kMaxStaticChanges) {
        staticsChangedEverywhere = true;
        return;
    }
    staticChanges.push_back(area);
}

// Puts an enabled collider where its kind belongs: statics into the grid, parts of bodies into
// `movers` by serial. Body, flag and bounds must be final by now.
void WorldState::FileCollider(std::uint32_t slot) {
    Collider& c = colliders[slot];
    if (!c.enabled) return;
    if (c.body == kNone) {
        grid.Insert(slot, c.bounds);
        return;
    }
    const auto at = std::lower_bound(
        movers.begin(), movers.end(), c.serial,
        [this](std::uint32_t m, std::uint64_t serial) { return colliders[m].serial < serial; });
    movers.insert(at, slot);
    Unrest(c);  // a mover starts out restless: its first step looks
}

// Tries every place, so the caller need not know the kind. A slot may stay behind in `restless`,
// with its flag still set.
void WorldState::UnfileCollider(std::uint32_t slot) {
    grid.Remove(slot);
    restingMovers.Remove(slot);
    const auto it = std::find(movers.begin(), movers.end(), slot);
    if (it != movers.end()) movers.erase(it);
}

void WorldState::MarkStaticDirty(std::uint32_t slot, const Aabb& oldBounds) {
    Collider& c = colliders[slot];
    if (c.body != kNone || c.trigger || !c.enabled) return;
    if (c.inDirtyList) {
        // The area already includes where the collider was, so only the new bounds are added. A
        // wall moved from x = 0 to 2 and then to 5 ends up with one area spanning all three
        // places.
        c.dirtyBounds = c.dirtyBounds.Union(c.bounds);
        return;
    }
    c.inDirtyList = true;
    c.dirtyBounds = oldBounds.Union(c.bounds);
    dirtyStatics.push_back(slot);
}

void WorldState::UpdateMass(Body& b) {
    b.massDirty = false;
    // Set before the early return below, as it holds with or without solid colliders. The mass is
    // above zero because CreateBody and SetMass replace other values by 1.
    b.inverseMass = 1.0f / b.mass;
    float volume = 0.0f;
    glm::vec3 weighted(0.0f);
    for (const std::uint32_t slot : b.colliders) {
        const Collider& c = colliders[slot];
        if (!c.enabled || c.trigger) continue;
        // Placing the shape with its pose relative to the body gives its centre and axes in the
        // body's frame, with the scale applied.
        const WorldShape local = PlaceShape(c.shape, c.relPosition, c.relRotation, c.scale);
        const float v = Volume(local);
        volume += v;
        weighted += local.center * v;
    }
    // Reached with no colliders, with only triggers or disabled ones, or with shapes of no volume;
    // the division below would fail on a zero total.
    if (volume <= 1e-12f) {
        // No solid volume: a 1 m cube of this mass about the origin.
        b.localCentre = glm::vec3(0.0f);
        // A cube of edge 1 has inertia m · (1 + 1) / 12 = m / 6 about each axis: 3 kg gives 0.5,
        // and 2 for the inverse.
        b.inertiaLocal = glm::mat3(b.mass / 6.0f);
        b.inverseInertiaLocal = glm::mat3(6.0f / b.mass);
        return;
    }
    const glm::vec3 centre = weighted / volume;
    glm::mat3 inertia(0.0f);
    for (const std::uint32_t slot : b.colliders) {
        const Collider& c = colliders[slot];
        if (!c.enabled || c.trigger) continue;
        const WorldShape local = PlaceShape(c.shape, c.relPosition, c.relRotation, c.scale);
        // Mass is shared by volume. Two unit cubes at x = 0 and x = 2 on a 2 kg body get 1 kg
        // each, with the centre at x = 1. Each adds 1/6 about x, but 1/6 + 1 about y and z for its
        // distance of 1, making 1/3, 7/3 and 7/3 in total.
        const float m = b.mass * Volume(local) / volume;
        const glm::vec3 principal = PrincipalInertia(local, m);
        const glm::mat3 diag(principal.x, 0.0f, 0.0f, 0.0f, principal.y, 0.0f, 0.0f, 0.0f,
                             principal.z);
        const glm::vec3 d = local.center - centre;
        // Rotated principal inertia plus the parallel-axis term.
        inertia += local.axes * diag * glm::transpose(local.axes) +
                   (glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d)) * m;
    }
    // Keep every axis invertible (a flat box still resists spinning about its thin axis).
    const float floor = 1e-6f * b.mass;
    for (int i = 0; i < 3; ++i) inertia[i][i] = std::max(inertia[i][i], floor);
    b.localCentre = centre;
    b.inertiaLocal = inertia;
    b.inverseInertiaLocal = glm::inverse(inertia);
}

// --- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) : state_(std::make_unique<WorldState>()) {
    state_->settings = settings;
}

// Defaulted here, where WorldState is a complete type, as the owning pointer needs for destroying
// and moving it. A world that was moved from has no state and may only be destroyed or assigned
// to.
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

const WorldSettings& PhysicsWorld::settings() const {
    return state_->settings;
}

// --- Colliders ---------------------------------------------------------------------------

namespace {
// A free slot of `items` (the most recently freed one), or a new one at the end.
template <class T>
std::uint32_t TakeSlot(std::vector<T>& items, std::vector<std::uint32_t>& free) {
    // A reused slot still holds its last occupant's data, which the caller reads for the
    // generation and then resets. Growing the vector invalidates references into it.
    if (!free.empty()) {
        const std::uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    items.emplace_back();
    return static_cast<std::uint32_t>(items.size() - 1);
}
}  // namespace

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    WorldState& s = *state_;
    const std::uint32_t slot = TakeSlot(s.colliders, s.freeColliders);
    Collider& c = s.colliders[slot];
    // The generation outlives the reset below, so old ids to this slot stay stale. Zero is not
    // handed out: a new slot starts at 1.
    const std::uint32_t generation = c.generation == 0 ? 1 : c.generation;
    const bool restless = c.inRestless;  // the slot may still be listed there
    c = Collider{};
    c.generation = generation;
    // Losing this flag would let Unrest list the slot in `restless` a second time.
    c.inRestless = restless;
    c.alive = true;
    c.enabled = desc.enabled;
    c.trigger = desc.isTrigger;
    c.shape = desc.shape;
    c.position = desc.position;
    c.rotation = desc.rotation;
    c.scale = desc.scale;
    c.user = desc.user;
    c.serial = s.nextSerial++;
    c.layers = desc.layers;
    c.friction = desc.material.friction;
    c.restitution = desc.material.restitution;
    s.PlaceCollider(c);
    // A null or stale body id makes the collider static.
    if (Body* b = s.Get(desc.body)) {
        c.body = desc.body.index;
        b->colliders.push_back(slot);  // newest serial: the list stays in creation order
        b->massDirty = true;
        s.QueueBody(c.body);
    }
    // Filing comes after the body and bounds are set: the body decides between grid and movers,
    // and the grid stores the bounds.
    s.FileCollider(slot);
    s.MarkStaticDirty(slot, c.bounds);
    s.NoteChange(c, c.bounds);
    return {slot, generation};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr) return;
    // Comes first, while the collider still counts as an enabled static whose area is about to
    // become free.
    s.NoteChange(*c, c->bounds);
    s.DropPairs(id.index);
    s.UnfileCollider(id.index);
    if (c->body != kNone) {
        Body& b = s.bodies[c->body];
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), id.index));
        b.massDirty = true;
        s.WakeBody(c->body);
        s.QueueBody(c->body);
    }
    c->alive = false;
    // When the counter wraps round it skips 0, the mark of a slot that was never used.
    c->generation = c->generation + 1 == 0 ? 1 : c->generation + 1;
    s.freeColliders.push_back(id.index);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return state_->Get(id) != nullptr;
}

void PhysicsWorld::SetColliderPose(ColliderId id, const glm::vec3& position,
                                   const glm::quat& rotation, const glm::vec3& scale) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr) return;
    // The comparison is exact, so pushing an unchanged pose costs no grid update and leaves a
    // resting collider at rest.
    if (c->position == position && c->rotation == rotation && c->scale == scale) return;
    // Taken before the scale is overwritten. A new scale changes the volume and so the body's mass
    // data; a move on its own only asks for a fresh relative pose.
    const bool scaled = c->scale != scale;
    const Aabb old = c->bounds;
    c->position = position;
    c->rotation = rotation;
    c->scale = scale;
    s.PlaceCollider(*c);
    // Covers the place left as well as the one reached: bounds of x 0 to 1 moved to 5 to 6 are
    // noted as 0 to 6.
    s.NoteChange(*c, old.Union(c->bounds));
    if (c->body == kNone) {
        // A disabled collider is not in the grid; enabling it files it with the bounds it has
        // then.
        if (c->enabled) s.grid.Update(id.index, c->bounds);
        s.MarkStaticDirty(id.index, old);
    } else {
        c->relativeDirty = true;
        if (scaled) s.bodies[c->body].massDirty = true;
        s.QueueBody(c->body);
    }
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ColliderShape& shape) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr) return;
    if (c->shape.type == shape.type && c->shape.center == shape.center &&
        c->shape.size == shape.size && c->shape.radius == shape.radius &&
        c->shape.height == shape.height && c->shape.axis == shape.axis) {
        return;
    }
    const Aabb old = c->bounds;
    c->shape = shape;
    s.PlaceCollider(*c);
    s.NoteChange(*c, old.Union(c->bounds));
    if (c->body == kNone) {
        if (c->enabled) s.grid.Update(id.index, c->bounds);
        s.MarkStaticDirty(id.index, old);
    } else {
        // The shape affects volume and centre of mass, but the collider's pose relative to the
        // body is the same, so only the mass is marked.
        s.bodies[c->body].massDirty = true;
        s.QueueBody(c->body);
    }
}

void PhysicsWorld::SetBoxShape(ColliderId id, const glm::vec3& center, const glm::vec3& size) {
    SetColliderShape(id, ColliderShape::Box(center, size));
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr || c->trigger == isTrigger) return;
    c->trigger = isTrigger;
    s.NoteChange(*c, c->bounds);
    s.RouseCollider(id.index);  // its dormant solid pairs change kind
    if (c->body != kNone) {
        // Triggers carry no mass, so the body's mass, centre and inertia are shared out anew.
        s.bodies[c->body].massDirty = true;
        s.QueueBody(c->body);
    }
    // Takes effect only for a static that has just become solid; for a new trigger it returns at
    // once.
    s.MarkStaticDirty(id.index, c->bounds);
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr || c->enabled == enabled) return;
    if (!enabled) {
        // The three exits run while the flag is still true, since NoteChange ignores disabled
        // colliders. On enabling, filing waits until the flag is set for the same reason.
        s.NoteChange(*c, c->bounds);
        s.DropPairs(id.index);
        s.UnfileCollider(id.index);
    }
    c->enabled = enabled;
    // A contact noted under the old epoch is no longer current, even if the collider is switched
    // off and on again before the check.
    ++c->epoch;
    c->hasPrevious = false;
    if (enabled) {
        s.FileCollider(id.index);
        s.MarkStaticDirty(id.index, c->bounds);
        s.NoteChange(*c, c->bounds);
    }
    if (c->body != kNone) {
        s.bodies[c->body].massDirty = true;
        s.WakeBody(c->body);
        s.QueueBody(c->body);
    }
}

void PhysicsWorld::SetColliderBody(ColliderId id, BodyId body) {
    WorldState& s = *state_;
    Collider* c = s.Get(id);
    if (c == nullptr) return;
    // A null or stale body id means static, which is also how RemoveBody releases its colliders.
    const std::uint32_t target = s.Get(body) != nullptr ? body.index : kNone;
    if (c->body == target) return;
    s.NoteChange(*c, c->bounds);  // a static that leaves
    // Pairs go before the body changes, because dormant ones are found through the old body's
    // list, and that body is woken if it rested on something.
    s.DropPairs(id.index);
    s.UnfileCollider(id.index);
    if (c->body != kNone) {
        Body& old = s.bodies[c->body];
        old.colliders.erase(std::find(old.colliders.begin(), old.colliders.end(), id.index));
        old.massDirty = true;
        s.WakeBody(c->body);
        s.QueueBody(c->body);
    }
    c->body = target;
    if (target != kNone) {
        Body& b = s.bodies[target];
        // Unlike a new collider, this one may be older than those already attached, so its place
        // by serial is searched for.
        const auto at = std::lower_bound(
            b.colliders.begin(), b.colliders.end(), c->serial,
            [&s](std::uint32_t m, std::uint64_t serial) { return s.colliders[m].serial < serial; });
        b.colliders.insert(at, id.index);
        b.massDirty = true;
        s.WakeBody(target);
        s.QueueBody(target);
    }
    ++c->epoch;
    c->hasPrevious = false;
    // The world pose stays as it is, but the pose relative to the old body means nothing to the
    // new one.
    c->relativeDirty = true;
    s.FileCollider(id.index);
    s.MarkStaticDirty(id.index, c->bounds);
    s.NoteChange(*c, c->bounds);  // a static that arrives
}

void PhysicsWorld::SetLayers(ColliderId id, std::uint32_t layers) {
    Collider* c = state_->Get(id);
    if (c == nullptr || c->layers == layers) return;
    c->layers = layers;
    // Existing pairs are not touched here; the collider only loses its rest, and the area of an
    // enabled static is noted as changed.
    state_->NoteChange(*c, c->bounds);
}

void PhysicsWorld::SetMaterial(ColliderId id, float friction, float restitution) {
    if (Collider* c = state_->Get(id)) {
        c->friction = friction;
        c->restitution = restitution;
    }
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr && c->enabled;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr && c->trigger;
}

BodyId PhysicsWorld::GetColliderBody(ColliderId id) const {
    const Collider* c = state_->Get(id);
    if (c == nullptr || c->body == kNone) return {};
    // The generation is that of the living body, since RemoveBody detaches its colliders before
    // the slot can be reused.
    return {c->body, state_->bodies[c->body].generation};
}

std::uint64_t PhysicsWorld::GetUser(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr ? c->user : 0;
}

ColliderShape PhysicsWorld::GetShape(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr ? c->shape : ColliderShape{};
}

WorldShape PhysicsWorld::GetWorldShape(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr ? c->world : WorldShape{};
}

Aabb PhysicsWorld::GetBounds(ColliderId id) const {
    const Collider* c = state_->Get(id);
    // The default for a stale id is a point at the origin, which does not count as empty; IsValid
    // tells the two apart.
    return c != nullptr ? c->bounds : Aabb{};
}

std::uint32_t PhysicsWorld::GetEpoch(ColliderId id) const {
    const Collider* c = state_->Get(id);
    return c != nullptr ? c->epoch : 0;
}

// True only if the collider still exists, is enabled, and has neither been switched nor changed
// body since `epoch` was read.
bool PhysicsWorld::IsCurrent(ColliderId id, std::uint32_t epoch) const {
    const Collider* c = state_->Get(id);
    return c != nullptr && c->enabled && c->epoch == epoch;
}

// --- Bodies ------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    WorldState& s = *state_;
    // The slot's two lists are moved out and back around the reset, so reusing a body slot need
    // not allocate them again.
    const std::uint32_t slot = TakeSlot(s.bodies, s.freeBodies);
    Body& b = s.bodies[slot];
    const std::uint32_t generation = b.generation == 0 ? 1 : b.generation;
    std::vector<std::uint32_t> colliders = std::move(b.colliders);  // keep their capacity
    std::vector<std::uint32_t> restingPairs = std::move(b.restingPairs);
    colliders.clear();
    restingPairs.clear();
    b = Body{};
    b.colliders = std::move(colliders);
    b.restingPairs = std::move(restingPairs);
    b.generation = generation;
    b.alive = true;
    b.kinematic = desc.isKinematic;
    b.useGravity = desc.useGravity;
    b.mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    b.inverseMass = 1.0f / b.mass;
    b.velocity = desc.velocity;
    b.angularVelocity = desc.angularVelocity;
    // A negative damping would speed the body up: at -10 and a step of 0.02 s the factor 1 / (1 +
    // step · drag) would be 1.25.
    b.linearDamping = std::max(0.0f, desc.linearDamping);
    b.angularDamping = std::max(0.0f, desc.angularDamping);
    b.position = desc.position;
    b.rotation = desc.rotation;
    b.user = desc.user;
    b.serial = s.nextSerial++;
    if (!b.kinematic) s.awake.push_back(slot);  // newest serial: stays in creation order
    s.QueueBody(slot);
    return {slot, generation};
}

void PhysicsWorld::RemoveBody(BodyId id) {
    WorldState& s = *state_;
    Body* b = s.Get(id);
    if (b == nullptr) return;
    // Its colliders stay where they are, as static colliders.
    const std::vector<std::uint32_t> attached = b->colliders;
    for (const std::uint32_t slot : attached) {
        SetColliderBody({slot, s.colliders[slot].generation}, BodyId{});
    }
    // Comes after the colliders are detached, since detaching wakes and queues the body. Only now
    // can it be taken out of `awake` and `prepare` for good.
    s.SetAside(id.index);
    if (b->inPrepare) s.prepare.erase(std::find(s.prepare.begin(), s.prepare.end(), id.index));
    // A body removed after a step must not be reported as moved, as its id is about to go stale.
    const auto moved = std::find(s.moved.begin(), s.moved.end(), id);
    if (moved != s.moved.end()) s.moved.erase(moved);
    b->alive = false;
    b->inPrepare = false;
    b->generation = b->generation + 1 == 0 ? 1 : b->generation + 1;
    s.freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return state_->Get(id) != nullptr;
}

void PhysicsWorld::SetBodyPose(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
    WorldState& s = *state_;
    Body* b = s.Get(id);
    // An equal pose returns early, so pushing it again does not wake a sleeping body. A new one
    // leaves the velocity and the colliders' own poses as they are.
    if (b == nullptr || (b->position == position && b->rotation == rotation)) return;
    b->position = position;
    b->rotation = rotation;
    s.WakeBody(id.index);
    s.QueueBody(id.index);
}

BodyPose PhysicsWorld::GetBodyPose(BodyId id) const {
    const Body* b = state_->Get(id);
    return b != nullptr ? BodyPose{b->position, b->rotation} : BodyPose{};
}

void PhysicsWorld::SetKinematic(BodyId id, bool isKinematic) {
    WorldState& s = *state_;
    Body* b = s.Get(id);
    if (b == nullptr || b->kinematic == isKinematic) return;
    // Needs the old flags: once marked kinematic, the body would be skipped and stay in `awake`. A
    // sleeping body made kinematic lowers the count and is in no list; made dynamic again, it goes
    // straight into `awake`.
    s.SetAside(id.index);
    s.RouseBody(id.index);  // its solid pairs may change kind, or now have an awake side
    b->kinematic = isKinematic;
    b->sleeping = false;
    b->sleepTimer = 0.0f;
    if (!isKinematic) s.AddAwake(id.index);
    s.QueueBody(id.index);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const Body* b = state_->Get(id);
    return b != nullptr && b->kinematic;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    if (Body* b = state_->Get(id)) {
        b->mass = mass > 0.0f ? mass : 1.0f;
        b->massDirty = true;
        state_->QueueBody(id.index);
    }
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    if (Body* b = state_->Get(id)) {
        b->useGravity = useGravity;
        // A sleeping body would otherwise not respond to gravity being switched.
        state_->WakeBody(id.index);
    }
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    if (Body* b = state_->Get(id)) {
        b->linearDamping = std::max(0.0f, linear);
        b->angularDamping = std::max(0.0f, angular);
    }
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& velocity) {
    if (Body* b = state_->Get(id)) {
        b->velocity = velocity;
        state_->WakeBody(id.index);
    }
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& angularVelocity) {
    if (Body* b = state_->Get(id)) {
        b->angularVelocity = angularVelocity;
        state_->WakeBody(id.index);
    }
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const Body* b = state_->Get(id);
    if (b == nullptr) return glm::vec3(0.0f);
    // A kinematic body reports the velocity of its moves. One given to SetVelocity is stored apart
    // and shows only once the body is dynamic.
    return b->kinematic ? b->kinematicVelocity : b->velocity;
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const Body* b = state_->Get(id);
    if (b == nullptr) return glm::vec3(0.0f);
    return b->kinematic ? b->kinematicAngularVelocity : b->angularVelocity;
}

void PhysicsWorld::AddImpulse(BodyId id, const glm::vec3& impulse) {
    if (Body* b = state_->Get(id)) {
        // Impulses add up until they are applied: 3 and then 4 N·s along x wait as 7. On a
        // kinematic body WakeBody does nothing, but the sum is kept.
        b->pendingImpulse += impulse;
        b->hasPending = true;
        state_->WakeBody(id.index);
        state_->QueueBody(id.index);
    }
}

void PhysicsWorld::AddTorqueImpulse(BodyId id, const glm::vec3& impulse) {
    if (Body* b = state_->Get(id)) {
        b->pendingTorque += impulse;
        b->hasPending = true;
        state_->WakeBody(id.index);
        state_->QueueBody(id.index);
    }
}

std::uint64_t PhysicsWorld::GetUser(BodyId id) const {
    const Body* b = state_->Get(id);
    return b != nullptr ? b->user : 0;
}

std::span<const BodyId> PhysicsWorld::MovedBodies() const {
    // A view of the world's own list, not a copy. RemoveBody erases from that list, so bodies must
    // not be removed while walking it.
    return state_->moved;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Body* b = state_->Get(id);
    return b != nullptr && b->sleeping;
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (state_->Get(id) != nullptr) state_->WakeBody(id.index);
}

std::span<const ContactEvent> PhysicsWorld::Events() const {
    return state_->events;
}

std::uint64_t PhysicsWorld::stepCount() const {
    return state_->step;
}

}  // namespace engine::physics

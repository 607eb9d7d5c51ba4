// PhysicsWorld::Step and its phases.

#include "engine/physics/world.h"

#include "engine/physics/world_state.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace engine::physics {
namespace {

void SortBySerial(WorldState& s, std::vector<std::uint32_t>& slots) {
    std::sort(slots.begin(), slots.end(), [&s](std::uint32_t a, std::uint32_t b) {
        return s.colliders[a].serial < s.colliders[b].serial;
    });
    // A far cell's key can alias a near one; never test a pair twice.
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
}

glm::vec3 AngularVelocityBetween(const glm::quat& from, const glm::quat& to, float dt) {
    if (from == to) return glm::vec3(0.0f);  // exactly still, however the product rounds
    glm::quat d = to * glm::conjugate(from);
    if (d.w < 0.0f) d = -d;
    const glm::vec3 axis(d.x, d.y, d.z);
    const float s = glm::length(axis);
    if (s < 1e-9f) return glm::vec3(0.0f);
    const float angle = 2.0f * std::atan2(s, d.w);
    return axis * (angle / (s * dt));
}

glm::mat3 WorldInverseInertia(const Body& b) {
    const glm::mat3 r = glm::mat3_cast(b.rotation);
    return r * b.inverseInertiaLocal * glm::transpose(r);
}

glm::mat3 WorldInertia(const Body& b) {
    const glm::mat3 r = glm::mat3_cast(b.rotation);
    return r * b.inertiaLocal * glm::transpose(r);
}

bool AwakeDynamic(const WorldState& s, std::uint32_t bodySlot) {
    return bodySlot != kNone && !s.bodies[bodySlot].kinematic && !s.bodies[bodySlot].sleeping;
}

// This step's speculative contact distance: set in SolveContacts for awake dynamic bodies'
// colliders; every other collider keeps the contact offset.
float MarginOf(const WorldState& s, const Collider& c) {
    return AwakeDynamic(s, c.body) ? c.margin : s.settings.contactOffset;
}

// Sort-and-sweep over the movers' boxes along z (the direction a level runs): calls
// f(slotA, slotB) for each pair whose boxes overlap, in a deterministic order. The boxes are
// those of the movers that matter in this step and of the resting ones they reach; the
// order of the pairs among them is the order a sweep over every mover would give.
template <class F>
void SweepMovers(WorldState& s, F&& f) {
    auto& boxes = s.moverBoxes;
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) {
        if (a.bounds.min.z != b.bounds.min.z) return a.bounds.min.z < b.bounds.min.z;
        return a.serial < b.serial;
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1;
             j < boxes.size() && boxes[j].bounds.min.z <= boxes[i].bounds.max.z; ++j) {
            if (boxes[i].bounds.Overlaps(boxes[j].bounds)) f(boxes[i].slot, boxes[j].slot);
        }
    }
}

// Calls f(slot) for every resting mover whose bounds overlap one of `boxes`, and maybe for a
// few more near them: one query per run of boxes close together along z, so that a crowd of
// movers costs a few queries rather than one each. Sorts `boxes`.
template <class F>
void QueryRestingNear(WorldState& s, std::vector<Aabb>& boxes, F&& f) {
    constexpr float kRunGap = 2.0f;  // m: the finest cells of the grid
    if (boxes.empty() || s.restingMovers.Size() == 0) return;
    std::sort(boxes.begin(), boxes.end(),
              [](const Aabb& a, const Aabb& b) { return a.min.z < b.min.z; });
    Aabb run = boxes[0];
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        if (boxes[i].min.z <= run.max.z + kRunGap) {
            run = run.Union(boxes[i]);
            continue;
        }
        s.restingMovers.Query(run, f);
        run = boxes[i];
    }
    s.restingMovers.Query(run, f);
}

// --- 1. Bodies take this step's poses, masses and impulses -------------------------------

// Puts a collider where its body holds it (placing it again only if that moved it).
void PlaceOnBody(WorldState& s, const Body& b, Collider& c) {
    const glm::vec3 position = b.position + b.rotation * c.relPosition;
    const glm::quat rotation = b.rotation * c.relRotation;
    if (position != c.position || rotation != c.rotation) {
        c.position = position;
        c.rotation = rotation;
        s.PlaceCollider(c);
    }
}

void PrepareBody(WorldState& s, std::uint32_t slot, float dt) {
    const float teleport = s.settings.teleportDistance;
    Body& b = s.bodies[slot];
    if (b.kinematic) {
        // A scripted move: its velocity pushes dynamic bodies. A teleport pushes nothing.
        const glm::vec3 prevCentre = b.prevPosition + b.prevRotation * b.localCentre;
        if (b.hasPrevious && glm::length(b.position - b.prevPosition) <= teleport) {
            b.kinematicVelocity = (b.Centre() - prevCentre) / dt;
            b.kinematicAngularVelocity = AngularVelocityBetween(b.prevRotation, b.rotation, dt);
            // A velocity must be brought back to zero at the next step if it stops.
            if (b.kinematicVelocity != glm::vec3(0.0f) ||
                b.kinematicAngularVelocity != glm::vec3(0.0f)) {
                b.prepareAgain = true;
            }
        } else {
            b.kinematicVelocity = glm::vec3(0.0f);
            b.kinematicAngularVelocity = glm::vec3(0.0f);
        }
    }
    // Colliders follow the body; a pose set on the collider itself fixes where on the
    // body it sits.
    for (const std::uint32_t cslot : b.colliders) {
        Collider& c = s.colliders[cslot];
        if (c.relativeDirty) {
            c.relativeDirty = false;
            if (c.position == b.position && c.rotation == b.rotation) {
                // The common case, kept exact so that read-back poses round-trip.
                c.relPosition = glm::vec3(0.0f);
                c.relRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            } else {
                const glm::quat inv = glm::conjugate(b.rotation);
                c.relPosition = inv * (c.position - b.position);
                c.relRotation = glm::normalize(inv * c.rotation);
            }
            b.massDirty = true;
            b.prepareAgain = true;  // the next step places it from the body
            continue;
        }
        PlaceOnBody(s, b, c);
    }
    if (b.kinematic) return;
    if (b.massDirty) s.UpdateMass(b);
    if (b.hasPending) {
        b.velocity += b.pendingImpulse * b.inverseMass;
        b.angularVelocity += WorldInverseInertia(b) * b.pendingTorque;
        b.pendingImpulse = glm::vec3(0.0f);
        b.pendingTorque = glm::vec3(0.0f);
        b.hasPending = false;
        s.WakeBody(slot);
    }
}

// Only the bodies queued since the last step (and those whose last preparation left work)
// and the bodies the last step moved: every other body's colliders already sit where its
// pose puts them, its mass is up to date, and a kinematic one among them did not move, so
// its velocity stays zero.
void PrepareBodies(WorldState& s, float dt) {
    for (const std::uint32_t slot : s.prepare) PrepareBody(s, slot, dt);
    // The enabled colliders of the bodies the last step moved followed them at its end; the
    // disabled ones follow now. A body prepared above is not prepared again: a collider whose
    // place on it was just re-derived is placed at the end of the step, not before.
    for (const BodyId id : s.moved) {
        if (!s.bodies[id.index].inPrepare) PrepareBody(s, id.index, dt);
    }
}

// --- 2. Sleeping bodies wake when something near them moves or changes --------------------

void WakeNearChanges(WorldState& s, float dt) {
    if (s.sleeping == 0) return;
    const float offset = s.settings.contactOffset;
    // A sleeping body's colliders rest, or have just stopped (restless until this step ends).
    s.settling.clear();
    for (const std::uint32_t slot : s.restless) {
        const Collider& c = s.colliders[slot];
        if (s.IsMover(c) && !c.trigger && s.bodies[c.body].sleeping) s.settling.push_back(slot);
    }
    // Wakes the sleeping bodies with a solid collider in `area`; they are left in s.woken.
    auto disturbs = [&](const Aabb& area) {
        s.woken.clear();
        auto test = [&s, &area](std::uint32_t cslot) {
            const Collider& c = s.colliders[cslot];
            if (c.trigger || !s.bodies[c.body].sleeping || !c.bounds.Overlaps(area)) return;
            if (std::find(s.woken.begin(), s.woken.end(), c.body) == s.woken.end()) {
                s.woken.push_back(c.body);
            }
        };
        s.restingMovers.Query(area, test);
        for (const std::uint32_t slot : s.settling) test(slot);
        for (const std::uint32_t slot : s.woken) s.WakeBody(slot);
    };
    for (const std::uint32_t slot : s.dirtyStatics) {
        const Collider& c = s.colliders[slot];
        if (c.alive && c.inDirtyList) disturbs(c.dirtyBounds.Grown(offset));
    }
    // The solid movers that move, in creation order: those of kinematic bodies that moved
    // (all prepared in this step) and of awake dynamic bodies.
    auto addMovers = [&s](const Body& b, std::uint64_t after) {
        for (const std::uint32_t cslot : b.colliders) {
            const Collider& c = s.colliders[cslot];
            if (c.enabled && !c.trigger && c.serial > after) s.lookers.push_back(cslot);
        }
    };
    s.lookers.clear();
    for (const std::uint32_t slot : s.prepare) {
        const Body& b = s.bodies[slot];
        if (b.kinematic && (b.kinematicVelocity != glm::vec3(0.0f) ||
                            b.kinematicAngularVelocity != glm::vec3(0.0f))) {
            addMovers(b, 0);
        }
    }
    for (const std::uint32_t slot : s.awake) {
        if (s.bodies[slot].sleepTimer == 0.0f) addMovers(s.bodies[slot], 0);
    }
    SortBySerial(s, s.lookers);
    for (std::size_t i = 0; i < s.lookers.size(); ++i) {
        const Collider& c = s.colliders[s.lookers[i]];
        const Body& b = s.bodies[c.body];
        if (b.kinematic) {
            disturbs(c.bounds.Grown(offset));
        } else {
            // Only a body that is really moving wakes others; two bodies settling against
            // each other must not keep waking one another.
            disturbs(c.bounds.Swept(b.velocity * dt).Grown(offset));
        }
        // A body woken here moves from now on: its colliders still to come take their turn.
        if (s.woken.empty()) continue;
        const std::size_t before = s.lookers.size();
        for (const std::uint32_t slot : s.woken) addMovers(s.bodies[slot], c.serial);
        if (s.lookers.size() == before) continue;
        std::sort(s.lookers.begin() + static_cast<std::ptrdiff_t>(i) + 1, s.lookers.end(),
                  [&s](std::uint32_t x, std::uint32_t y) {
                      return s.colliders[x].serial < s.colliders[y].serial;
                  });
    }
}

// --- 3. Gravity and damping ----------------------------------------------------------------

void IntegrateVelocities(WorldState& s, float dt) {
    const float maxSpin = s.settings.maxAngularSpeed;
    for (const std::uint32_t slot : s.awake) {
        Body& b = s.bodies[slot];
        if (b.useGravity) b.velocity += s.settings.gravity * dt;
        b.velocity *= 1.0f / (1.0f + dt * b.linearDamping);
        b.angularVelocity *= 1.0f / (1.0f + dt * b.angularDamping);
        const float spin = glm::length(b.angularVelocity);
        if (spin > maxSpin) b.angularVelocity *= maxSpin / spin;
    }
}

// --- 4. Solid contacts: find, solve, move ---------------------------------------------------

std::uint32_t SolverIndex(WorldState& s, std::uint32_t bodySlot) {
    if (bodySlot == kNone) return 0;
    Body& b = s.bodies[bodySlot];
    if (b.solverStep == s.step) return b.solverIndex;
    SolverBody sb;
    sb.centre = b.Centre();
    sb.rotation = b.rotation;
    if (b.kinematic) {
        sb.velocity = b.kinematicVelocity;
        sb.angularVelocity = b.kinematicAngularVelocity;
    } else if (!b.sleeping) {
        sb.velocity = b.velocity;
        sb.angularVelocity = b.angularVelocity;
        sb.inverseMass = b.inverseMass;
        sb.inverseInertia = WorldInverseInertia(b);
    }
    // A sleeping body meets an awake one that is itself settling: it holds still, as if
    // static, until something really moving wakes it (WakeNearChanges).
    b.solverIndex = static_cast<std::uint32_t>(s.solverBodies.size());
    b.solverStep = s.step;
    s.solverBodies.push_back(sb);
    s.solverOwners.push_back(bodySlot);
    return b.solverIndex;
}

void AddSolidContact(WorldState& s, std::uint32_t a, std::uint32_t b, float margin, float dt) {
    // Solid pairs put the older collider first; the manifold normal points from it.
    if (s.colliders[b].serial < s.colliders[a].serial) std::swap(a, b);
    const Collider& ca = s.colliders[a];
    const Collider& cb = s.colliders[b];
    Manifold m;
    if (!Collide(ca.world, cb.world, margin, m)) return;
    bool created = false;
    const std::uint32_t index = s.AcquirePair(a, b, PairKind::Solid, created);
    Pair& p = s.pairs[index];
    p.seenStep = s.step;
    SolverContact contact;
    contact.bodyA = SolverIndex(s, ca.body);
    contact.bodyB = SolverIndex(s, cb.body);

    // Touching: within the contact offset now, or brought there within this step by the
    // dynamic bodies' own motion (a kinematic body's move is already in its pose). Counting
    // that motion reports a landing in the step in which it happens, and a bounce at all: a
    // bouncing ball turns on its speculative contact before its start-of-step gap closes.
    const glm::vec3 va = AwakeDynamic(s, ca.body) ? s.bodies[ca.body].velocity : glm::vec3(0.0f);
    const glm::vec3 wa =
        AwakeDynamic(s, ca.body) ? s.bodies[ca.body].angularVelocity : glm::vec3(0.0f);
    const glm::vec3 vb = AwakeDynamic(s, cb.body) ? s.bodies[cb.body].velocity : glm::vec3(0.0f);
    const glm::vec3 wb =
        AwakeDynamic(s, cb.body) ? s.bodies[cb.body].angularVelocity : glm::vec3(0.0f);
    const glm::vec3 centreA = s.solverBodies[contact.bodyA].centre;
    const glm::vec3 centreB = s.solverBodies[contact.bodyB].centre;
    int deepest = 0;
    float reach = FLT_MAX;
    for (int i = 0; i < m.count; ++i) {
        const glm::vec3& point = m.points[i].position;
        const float closing = glm::dot(
            vb + glm::cross(wb, point - centreB) - va - glm::cross(wa, point - centreA), m.normal);
        const float predicted = m.points[i].separation + std::min(0.0f, closing) * dt;
        if (predicted < reach) {
            reach = predicted;
            deepest = i;
        }
    }
    const bool touching = reach <= s.settings.contactOffset;
    if (touching && !p.touching) {
        p.beginPoint = m.points[deepest].position;
        p.beginNormal = m.normal;
        s.fresh.push_back(index);
    }
    p.touching = touching;

    contact.normal = m.normal;
    contact.friction = 0.5f * (ca.friction + cb.friction);
    contact.restitution = 0.5f * (ca.restitution + cb.restitution);
    contact.count = m.count;
    const SolverBody& sa = s.solverBodies[contact.bodyA];
    const SolverBody& sb = s.solverBodies[contact.bodyB];
    for (int i = 0; i < m.count; ++i) {
        SolverPoint& sp = contact.points[i];
        const glm::vec3& position = m.points[i].position;
        sp.position = position;
        sp.separation = m.points[i].separation;
        sp.rA = position - sa.centre;
        sp.rB = position - sb.centre;
        sp.anchorA = glm::conjugate(sa.rotation) * sp.rA;
        sp.anchorB = glm::conjugate(sb.rotation) * sp.rB;
        // Warm start from last step's impulse at (nearly) the same place.
        const CachedPoint* match = nullptr;
        if (p.cachedCount == 1 && m.count == 1) {
            match = &p.cache[0];
        } else {
            for (int k = 0; k < p.cachedCount && match == nullptr; ++k) {
                const glm::vec3 d = p.cache[k].position - position;
                if (glm::dot(d, d) < 0.05f * 0.05f) match = &p.cache[k];
            }
        }
        if (match != nullptr) {
            sp.normalImpulse = match->normalImpulse;
            sp.tangentImpulse[0] = match->tangentImpulse[0];
            sp.tangentImpulse[1] = match->tangentImpulse[1];
        }
    }
    s.solverContacts.push_back(contact);
    s.contactPairs.push_back(index);
}

float SpeculativeMargin(const WorldState& s, const Collider& c, float dt) {
    float margin = s.settings.contactOffset;
    if (AwakeDynamic(s, c.body)) {
        const Body& b = s.bodies[c.body];
        const float reach = 0.5f * glm::length(c.bounds.max - c.bounds.min);
        margin += (glm::length(b.velocity) + glm::length(b.angularVelocity) * reach) * dt;
    }
    return margin;
}

void SolveContacts(WorldState& s, float dt) {
    s.solverBodies.clear();
    s.solverOwners.clear();
    s.solverContacts.clear();
    s.contactPairs.clear();
    s.solverBodies.push_back(SolverBody{});  // index 0: the static world
    s.solverOwners.push_back(kNone);
    s.moved.clear();  // the awake bodies, once they have moved
    for (const std::uint32_t slot : s.awake) SolverIndex(s, slot);
    if (s.solverBodies.size() == 1) return;  // nothing to move

    // The awake solid movers, in creation order, with their margins.
    s.lookers.clear();
    float widest = s.settings.contactOffset;
    for (const std::uint32_t slot : s.awake) {
        for (const std::uint32_t cslot : s.bodies[slot].colliders) {
            Collider& c = s.colliders[cslot];
            if (!c.enabled || c.trigger) continue;
            c.margin = SpeculativeMargin(s, c, dt);
            widest = std::max(widest, c.margin);
            s.lookers.push_back(cslot);
        }
    }
    SortBySerial(s, s.lookers);
    // Awake dynamic solids against static solids.
    for (const std::uint32_t slot : s.lookers) {
        const Collider& c = s.colliders[slot];
        s.candidates.clear();
        s.grid.Query(c.bounds.Grown(c.margin),
                     [&s](std::uint32_t o) { s.candidates.push_back(o); });
        SortBySerial(s, s.candidates);
        for (const std::uint32_t o : s.candidates) {
            if (s.colliders[o].trigger) continue;
            AddSolidContact(s, slot, o, s.colliders[slot].margin, dt);
        }
    }
    // Movers against movers, if at least one of the two is an awake dynamic body: swept over
    // the awake ones, the restless ones and the resting ones within reach of an awake one.
    // The reach is a little longer than the two margins, for their rounding.
    s.reaches.clear();
    for (const std::uint32_t slot : s.lookers) {
        const Collider& c = s.colliders[slot];
        const glm::vec3 extent = glm::max(glm::abs(c.bounds.min), glm::abs(c.bounds.max));
        const float slack = 1e-3f + 1e-6f * std::max(extent.x, std::max(extent.y, extent.z));
        s.reaches.push_back(c.bounds.Grown(c.margin + widest + slack));
    }
    QueryRestingNear(s, s.reaches, [&s](std::uint32_t o) {
        if (!s.colliders[o].trigger) s.lookers.push_back(o);
    });
    for (const std::uint32_t slot : s.restless) {
        const Collider& c = s.colliders[slot];
        if (s.IsMover(c) && !c.trigger) s.lookers.push_back(slot);
    }
    SortBySerial(s, s.lookers);
    s.moverBoxes.clear();
    for (const std::uint32_t slot : s.lookers) {
        const Collider& c = s.colliders[slot];
        s.moverBoxes.push_back({c.bounds.Grown(MarginOf(s, c)), c.serial, slot});
    }
    SweepMovers(s, [&s, dt](std::uint32_t a, std::uint32_t b) {
        const Collider& ca = s.colliders[a];
        const Collider& cb = s.colliders[b];
        if (s.KindOf(ca, cb) != PairKind::Solid) return;
        if (!AwakeDynamic(s, ca.body) && !AwakeDynamic(s, cb.body)) return;
        AddSolidContact(s, a, b, MarginOf(s, ca) + MarginOf(s, cb), dt);
    });

    SolverSettings settings;
    settings.bounceThreshold = s.settings.bounceThreshold;
    PrepareContacts(s.solverBodies, s.solverContacts, dt);
    WarmStart(s.solverBodies, s.solverContacts);
    for (int i = 0; i < s.settings.velocityIterations; ++i) {
        SolveVelocities(s.solverBodies, s.solverContacts);
    }
    // Move the dynamic bodies with their solved velocities, then bounce what hit.
    const float maxSpin = s.settings.maxAngularSpeed;
    for (std::size_t i = 1; i < s.solverBodies.size(); ++i) {
        if (!AwakeDynamic(s, s.solverOwners[i])) continue;
        SolverBody& sb = s.solverBodies[i];
        const float spin = glm::length(sb.angularVelocity);
        if (spin > maxSpin) sb.angularVelocity *= maxSpin / spin;
        sb.centre += sb.velocity * dt;
        sb.rotation = glm::normalize(sb.rotation + glm::quat(0.0f, sb.angularVelocity) *
                                                       sb.rotation * (0.5f * dt));
    }
    ApplyRestitution(s.solverBodies, s.solverContacts, settings);
    for (int i = 0; i < s.settings.positionIterations; ++i) {
        if (SolvePositions(s.solverBodies, s.solverContacts, settings) >=
            -3.0f * settings.linearSlop) {
            break;
        }
    }
    for (std::size_t i = 1; i < s.solverBodies.size(); ++i) {
        const std::uint32_t slot = s.solverOwners[i];
        if (!AwakeDynamic(s, slot)) continue;
        Body& b = s.bodies[slot];
        const SolverBody& sb = s.solverBodies[i];
        b.velocity = sb.velocity;
        b.angularVelocity = sb.angularVelocity;
        const float spin = glm::length(b.angularVelocity);
        if (spin > maxSpin) b.angularVelocity *= maxSpin / spin;
        b.rotation = sb.rotation;
        b.position = sb.centre - b.rotation * b.localCentre;
    }
    for (const std::uint32_t slot : s.awake) s.moved.push_back({slot, s.bodies[slot].generation});
    // Keep the impulses for warm starting the next step.
    for (std::size_t k = 0; k < s.solverContacts.size(); ++k) {
        const SolverContact& contact = s.solverContacts[k];
        Pair& p = s.pairs[s.contactPairs[k]];
        p.cachedCount = contact.count;
        for (int i = 0; i < contact.count; ++i) {
            const SolverPoint& sp = contact.points[i];
            p.cache[i].position = sp.position;
            p.cache[i].normalImpulse = sp.normalImpulse;
            p.cache[i].tangentImpulse[0] = sp.tangentImpulse[0];
            p.cache[i].tangentImpulse[1] = sp.tangentImpulse[1];
        }
    }
}

// --- 5. Sleep --------------------------------------------------------------------------------

void UpdateSleep(WorldState& s, float dt) {
    std::size_t kept = 0;
    for (const std::uint32_t slot : s.awake) {
        Body& b = s.bodies[slot];
        const glm::vec3 spin = WorldInertia(b) * b.angularVelocity;
        const float energy = 0.5f * (glm::dot(b.velocity, b.velocity) +
                                     glm::dot(b.angularVelocity, spin) * b.inverseMass);
        if (energy >= s.settings.sleepThreshold) {
            b.sleepTimer = 0.0f;
        } else {
            b.sleepTimer += dt;
            if (b.sleepTimer + 1e-6f >= s.settings.timeToSleep) {
                s.SleepBody(slot);
                b.velocity = glm::vec3(0.0f);
                b.angularVelocity = glm::vec3(0.0f);
                continue;
            }
        }
        s.awake[kept++] = slot;
    }
    s.awake.resize(kept);
}

// --- 6. Movers take their final poses; this step's sweeps ----------------------------------

// A dynamic body's colliders follow it when it moved in this step, or was prepared in it
// (a collider's place on it may have been re-derived); any other's are where they were.
void FollowBody(WorldState& s, std::uint32_t bodySlot) {
    const Body& b = s.bodies[bodySlot];
    if (b.kinematic) return;
    for (const std::uint32_t slot : b.colliders) {
        Collider& c = s.colliders[slot];
        if (!c.enabled) continue;
        PlaceOnBody(s, b, c);
    }
}

void PlaceMovers(WorldState& s) {
    const float teleport = s.settings.teleportDistance;
    for (const BodyId id : s.moved) FollowBody(s, id.index);
    for (const std::uint32_t slot : s.prepare) FollowBody(s, slot);
    // A resting mover has not moved since the last step: its motion stays zero.
    for (const std::uint32_t slot : s.restless) {
        Collider& c = s.colliders[slot];
        if (!s.IsMover(c)) continue;
        c.motion = glm::vec3(0.0f);
        if (c.hasPrevious) {
            const glm::vec3 d = c.world.center - c.prevCenter;
            if (glm::length(d) <= teleport) c.motion = d;
        }
    }
}

// --- 7. Trigger overlaps ------------------------------------------------------------------

// Whether a trigger pair overlaps in this step. At the end of the step, or, for a mover that
// passed all the way through during the step (outside at its start and at its end, touching
// in between), also yes: that is what keeps fast movers from skipping thin volumes. A mover
// that starts inside and leaves during the step does not overlap: it exits in this step.
bool TriggerOverlap(const Collider& a, const Collider& b) {
    if (a.bounds.Overlaps(b.bounds) && Overlap(a.world, b.world)) return true;
    const glm::vec3 relative = a.motion - b.motion;
    if (relative == glm::vec3(0.0f)) return false;
    if (!a.bounds.Swept(-relative).Overlaps(b.bounds)) return false;
    if (!SweptOverlap(a.world, relative, b.world)) return false;
    WorldShape aStart = a.world;
    WorldShape bStart = b.world;
    aStart.center -= a.motion;
    bStart.center -= b.motion;
    return !Overlap(aStart, bStart);
}

void MarkTrigger(WorldState& s, std::uint32_t a, std::uint32_t b) {
    bool created = false;
    const std::uint32_t index = s.AcquirePair(a, b, PairKind::Trigger, created);
    s.pairs[index].seenStep = s.step;
}

// Looks for the statics that mover `slot` overlaps in this step.
void LookAmongStatics(WorldState& s, std::uint32_t slot) {
    Collider& c = s.colliders[slot];
    c.lookedStep = s.step;
    s.candidates.clear();
    s.grid.Query(c.bounds.Swept(-c.motion), [&s](std::uint32_t o) { s.candidates.push_back(o); });
    SortBySerial(s, s.candidates);
    for (const std::uint32_t o : s.candidates) {
        const Collider& other = s.colliders[o];
        if (s.KindOf(c, other) != PairKind::Trigger) continue;
        if (TriggerOverlap(c, other)) MarkTrigger(s, slot, o);
    }
}

void FindTriggerOverlaps(WorldState& s) {
    // A resting mover is unchanged since its last look, made at rest, and is still at rest:
    // it overlaps exactly what it did then, so a level's resting kinematic volumes cost
    // nothing, however many there are. Only where a static changed near it must it look
    // among the statics again.
    s.lookers.clear();
    if (s.staticsChangedEverywhere) {
        for (const std::uint32_t slot : s.movers) {
            if (!s.colliders[slot].inRestless) s.lookers.push_back(slot);
        }
    } else if (!s.staticChanges.empty()) {
        for (const Aabb& area : s.staticChanges) {
            s.restingMovers.Query(area, [&s](std::uint32_t o) { s.lookers.push_back(o); });
        }
        SortBySerial(s, s.lookers);
    }
    for (const std::uint32_t slot : s.lookers) LookAmongStatics(s, slot);
    // The trigger pairs of the last step hold where both sides rest: a static and a resting
    // mover that did not look again above (if it did, it renewed them itself), or two
    // resting movers.
    for (const std::uint32_t index : s.order) {
        Pair& p = s.pairs[index];
        if (!p.inMap) continue;
        const Collider& a = s.colliders[p.first];
        const Collider& b = s.colliders[p.second];
        if (a.body == kNone ? b.lookedStep == s.step : a.inRestless) continue;
        if (b.body == kNone ? a.lookedStep == s.step : b.inRestless) continue;
        p.seenStep = s.step;
    }
    // The restless movers look among the statics; whoever looked at rest rests from now on.
    for (const std::uint32_t slot : s.restless) {
        Collider& c = s.colliders[slot];
        if (!s.IsMover(c)) continue;
        LookAmongStatics(s, slot);
        c.resting = c.motion == glm::vec3(0.0f);
    }
    // Movers against movers: the restless ones against each other and the resting ones they
    // reach (two resting ones hold from the last step, above).
    s.lookers.clear();
    s.reaches.clear();
    for (const std::uint32_t slot : s.restless) {
        const Collider& c = s.colliders[slot];
        if (!s.IsMover(c)) continue;
        s.lookers.push_back(slot);
        s.reaches.push_back(c.bounds.Swept(-c.motion));
    }
    QueryRestingNear(s, s.reaches, [&s](std::uint32_t o) { s.lookers.push_back(o); });
    if (s.lookers.size() < 2) return;
    SortBySerial(s, s.lookers);
    s.moverBoxes.clear();
    for (const std::uint32_t slot : s.lookers) {
        const Collider& c = s.colliders[slot];
        s.moverBoxes.push_back({c.bounds.Swept(-c.motion), c.serial, slot});
    }
    SweepMovers(s, [&s](std::uint32_t a, std::uint32_t b) {
        const Collider& ca = s.colliders[a];
        const Collider& cb = s.colliders[b];
        if (s.KindOf(ca, cb) != PairKind::Trigger) return;
        if (TriggerOverlap(ca, cb)) MarkTrigger(s, a, b);
    });
}

// --- 8. Events --------------------------------------------------------------------------------

void Emit(WorldState& s, ContactKind kind, const Pair& p) {
    const Collider& a = s.colliders[p.first];
    const Collider& b = s.colliders[p.second];
    ContactEvent e;
    e.kind = kind;
    e.first = {p.first, a.generation};
    e.second = {p.second, b.generation};
    e.firstEpoch = a.epoch;
    e.secondEpoch = b.epoch;
    e.firstUser = a.user;
    e.secondUser = b.user;
    if (kind == ContactKind::CollisionBegin) {
        e.point = p.beginPoint;
        e.normal = p.beginNormal;
    }
    s.events.push_back(e);
}

void EmitEvents(WorldState& s) {
    // Pairs begun in earlier steps, in the order they began: a stay, or their exit.
    std::size_t kept = 0;
    for (const std::uint32_t index : s.order) {
        const Pair& p = s.pairs[index];
        if (p.inMap && p.seenStep == s.step) {
            Emit(s, ContactKind::TriggerStay, p);
            s.order[kept++] = index;
        } else {
            Emit(s, ContactKind::TriggerExit, p);
            s.FreePair(index);
        }
    }
    s.order.resize(kept);
    // Solid pairs no longer in contact end silently. A contact between bodies that are all
    // asleep (or static, or kinematic) was not looked at: it still holds, and lies dormant
    // until one of its bodies wakes or changes, so that resting contacts cost no step.
    kept = 0;
    for (const std::uint32_t index : s.solids) {
        const Pair& p = s.pairs[index];
        const Collider& a = s.colliders[p.first];
        const Collider& b = s.colliders[p.second];
        if (p.seenStep == s.step) {
            s.solids[kept++] = index;
        } else if (s.KindOf(a, b) == PairKind::Solid && !AwakeDynamic(s, a.body) &&
                   !AwakeDynamic(s, b.body)) {
            s.Doze(index);
        } else {
            s.FreePair(index);
        }
    }
    s.solids.resize(kept);
    // Pairs begun in this step, by the creation order of their colliders.
    std::sort(s.fresh.begin(), s.fresh.end(), [&s](std::uint32_t x, std::uint32_t y) {
        const Pair& a = s.pairs[x];
        const Pair& b = s.pairs[y];
        if (a.firstSerial != b.firstSerial) return a.firstSerial < b.firstSerial;
        return a.secondSerial < b.secondSerial;
    });
    for (const std::uint32_t index : s.fresh) {
        const Pair& p = s.pairs[index];
        if (!p.alive) continue;
        if (p.kind == PairKind::Trigger) {
            Emit(s, ContactKind::TriggerEnter, p);
            Emit(s, ContactKind::TriggerStay, p);
            s.order.push_back(index);
        } else {
            Emit(s, ContactKind::CollisionBegin, p);
        }
    }
    s.fresh.clear();
}

// --- 9. Remember where everything was ------------------------------------------------------

void EndStep(WorldState& s) {
    // Only restless movers and prepared or moved bodies can have moved since the last step.
    std::size_t kept = 0;
    for (const std::uint32_t slot : s.restless) {
        Collider& c = s.colliders[slot];
        if (!s.IsMover(c)) {
            c.inRestless = false;
            continue;
        }
        c.prevCenter = c.world.center;
        c.hasPrevious = true;
        if (c.resting) {
            c.inRestless = false;
            s.restingMovers.Insert(slot, c.bounds);
        } else {
            s.restless[kept++] = slot;
        }
    }
    s.restless.resize(kept);
    auto remember = [&s](std::uint32_t slot) {
        Body& b = s.bodies[slot];
        b.prevPosition = b.position;
        b.prevRotation = b.rotation;
        b.hasPrevious = true;
    };
    kept = 0;
    for (const std::uint32_t slot : s.prepare) {
        Body& b = s.bodies[slot];
        remember(slot);
        if (b.prepareAgain) {
            b.prepareAgain = false;
            s.prepare[kept++] = slot;
        } else {
            b.inPrepare = false;
        }
    }
    s.prepare.resize(kept);
    for (const BodyId id : s.moved) remember(id.index);
    for (const std::uint32_t slot : s.dirtyStatics) s.colliders[slot].inDirtyList = false;
    s.dirtyStatics.clear();
    s.staticChanges.clear();
    s.staticsChangedEverywhere = false;
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    WorldState& s = *state_;
    s.events.clear();
    if (!(dt > 0.0f)) return;
    ++s.step;
    PrepareBodies(s, dt);
    WakeNearChanges(s, dt);
    IntegrateVelocities(s, dt);
    SolveContacts(s, dt);
    UpdateSleep(s, dt);
    PlaceMovers(s);
    FindTriggerOverlaps(s);
    EmitEvents(s);
    EndStep(s);
}

}  // namespace engine::physics

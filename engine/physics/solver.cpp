/*
 * Resolves contacts by passing impulses between pairs of bodies, one point at a time, each point
 * seeing what the earlier ones did. PrepareContacts must run first, on velocities not yet touched
 * by WarmStart, because it records the approach speed ApplyRestitution needs later.
 * SolveVelocities refines impulse totals kept in the contact points, and ApplyRestitution goes on
 * from the same totals. SolvePositions leaves velocities alone and changes just centres and
 * rotations. Body indices in the contacts are used unchecked.
 */
#include "engine/physics/solver.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

// The impulse along unit `dir` that changes the relative velocity at the point by 1 m/s. A 2 kg
// body hit through its centre against a static one gives 1 / 0.5 = 2. Two immovable bodies give 0,
// so no impulse ever comes of them.
float EffectiveMass(const SolverBody& a, const SolverBody& b, const glm::vec3& rA,
                    const glm::vec3& rB, const glm::vec3& dir) {
    const glm::vec3 ca = glm::cross(rA, dir);
    const glm::vec3 cb = glm::cross(rB, dir);
    const float k = a.inverseMass + b.inverseMass + glm::dot(ca, a.inverseInertia * ca) +
                    glm::dot(cb, b.inverseInertia * cb);
    return k > 0.0f ? 1.0f / k : 0.0f;
}

// Velocity of B's point minus that of A's; along the normal, negative means closing.
glm::vec3 RelativeVelocity(const SolverBody& a, const SolverBody& b, const glm::vec3& rA,
                           const glm::vec3& rB) {
    return b.velocity + glm::cross(b.angularVelocity, rB) - a.velocity -
           glm::cross(a.angularVelocity, rA);
}

// B gets the impulse and A its opposite. Zero inverse mass and inertia leave a static or kinematic
// side unchanged.
void ApplyImpulse(SolverBody& a, SolverBody& b, const glm::vec3& rA, const glm::vec3& rB,
                  const glm::vec3& impulse) {
    a.velocity -= impulse * a.inverseMass;
    a.angularVelocity -= a.inverseInertia * glm::cross(rA, impulse);
    b.velocity += impulse * b.inverseMass;
    b.angularVelocity += b.inverseInertia * glm::cross(rB, impulse);
}

// `n` must be a unit vector. The split at about 1/√3 keeps normalize away from a zero vector:
// below it, y² + z² is more than 2/3. Stable tangents also matter because WarmStart applies stored
// tangent impulses along them.
void Tangents(const glm::vec3& n, glm::vec3& t0, glm::vec3& t1) {
    // Branch-stable basis: the same normal always gives the same tangents.
    if (std::fabs(n.x) >= 0.57735f) {
        t0 = glm::normalize(glm::vec3(n.y, -n.x, 0.0f));
    } else {
        t0 = glm::normalize(glm::vec3(0.0f, n.z, -n.y));
    }
    t1 = glm::cross(n, t0);
}

}  // namespace

void PrepareContacts(const std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts,
                     float dt) {
    // With dt 0 the speculative allowance is 0 too, so a gap may not close at all.
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    for (SolverContact& c : contacts) {
        const SolverBody& a = bodies[c.bodyA];
        const SolverBody& b = bodies[c.bodyB];
        Tangents(c.normal, c.tangent[0], c.tangent[1]);
        for (int i = 0; i < c.count; ++i) {
            SolverPoint& p = c.points[i];
            p.normalMass = EffectiveMass(a, b, p.rA, p.rB, c.normal);
            p.tangentMass[0] = EffectiveMass(a, b, p.rA, p.rB, c.tangent[0]);
            p.tangentMass[1] = EffectiveMass(a, b, p.rA, p.rB, c.tangent[1]);
            // Speculative: a gap may close within this step, no more. Penetration is left to
            // the position passes.
            p.minNormalVelocity = p.separation > 0.0f ? -p.separation * invDt : 0.0f;
            // Recorded before any impulse is applied; after WarmStart the impact speed would
            // already be altered.
            p.approachVelocity = glm::dot(RelativeVelocity(a, b, p.rA, p.rB), c.normal);
        }
    }
}

void WarmStart(std::vector<SolverBody>& bodies, const std::vector<SolverContact>& contacts) {
    for (const SolverContact& c : contacts) {
        SolverBody& a = bodies[c.bodyA];
        SolverBody& b = bodies[c.bodyB];
        for (int i = 0; i < c.count; ++i) {
            const SolverPoint& p = c.points[i];
            // A point whose impulses are still zero adds nothing here.
            const glm::vec3 impulse = c.normal * p.normalImpulse +
                                      c.tangent[0] * p.tangentImpulse[0] +
                                      c.tangent[1] * p.tangentImpulse[1];
            ApplyImpulse(a, b, p.rA, p.rB, impulse);
        }
    }
}

void SolveVelocities(std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts) {
    for (SolverContact& c : contacts) {
        SolverBody& a = bodies[c.bodyA];
        SolverBody& b = bodies[c.bodyB];
        for (int i = 0; i < c.count; ++i) {
            SolverPoint& p = c.points[i];
            // Friction is bounded by the normal impulse gathered so far. A fresh point starts at 0
            // and so gets no friction in its first pass. The normals are solved after friction,
            // which gives non-penetration the last word.
            const float limit = c.friction * p.normalImpulse;
            for (int k = 0; k < 2; ++k) {
                const float vt = glm::dot(RelativeVelocity(a, b, p.rA, p.rB), c.tangent[k]);
                const float old = p.tangentImpulse[k];
                // The total is clamped, not the change, so a later pass can take back what an
                // earlier one gave. With slip 0.5, mass 2, old 0 and limit 0.6, the wanted -1
                // becomes -0.6, and just the difference from the old total is applied.
                p.tangentImpulse[k] = std::clamp(old - vt * p.tangentMass[k], -limit, limit);
                ApplyImpulse(a, b, p.rA, p.rB, c.tangent[k] * (p.tangentImpulse[k] - old));
            }
        }
        for (int i = 0; i < c.count; ++i) {
            SolverPoint& p = c.points[i];
            const float vn = glm::dot(RelativeVelocity(a, b, p.rA, p.rB), c.normal);
            const float old = p.normalImpulse;
            // Contacts push but never pull, hence the floor at 0 on the total. A 0.01 m gap with
            // dt 0.02 allows -0.5 m/s: a body closing at 2 m/s gets 1.5 · normalMass, while one
            // closing at 0.3 m/s gets nothing.
            p.normalImpulse = std::max(0.0f, old + (p.minNormalVelocity - vn) * p.normalMass);
            ApplyImpulse(a, b, p.rA, p.rB, c.normal * (p.normalImpulse - old));
        }
    }
}

void ApplyRestitution(std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts,
                      const SolverSettings& settings) {
    for (SolverContact& c : contacts) {
        if (c.restitution <= 0.0f) continue;
        SolverBody& a = bodies[c.bodyA];
        SolverBody& b = bodies[c.bodyB];
        for (int i = 0; i < c.count; ++i) {
            SolverPoint& p = c.points[i];
            // Skips slow impacts and points whose total push ended at zero, such as a gap that did
            // not close.
            if (p.approachVelocity > -settings.bounceThreshold || p.normalImpulse <= 0.0f) continue;
            const float vn = glm::dot(RelativeVelocity(a, b, p.rA, p.rB), c.normal);
            const float old = p.normalImpulse;
            // Drives the normal velocity to -restitution · approach. With restitution 0.5,
            // approach -4 and vn 0, the total grows by 2 · normalMass and the body leaves at 2
            // m/s.
            p.normalImpulse =
                std::max(0.0f, old - (vn + c.restitution * p.approachVelocity) * p.normalMass);
            ApplyImpulse(a, b, p.rA, p.rB, c.normal * (p.normalImpulse - old));
        }
    }
}

float SolvePositions(std::vector<SolverBody>& bodies, const std::vector<SolverContact>& contacts,
                     const SolverSettings& settings) {
    float deepest = 0.0f;
    for (const SolverContact& c : contacts) {
        SolverBody& a = bodies[c.bodyA];
        SolverBody& b = bodies[c.bodyB];
        for (int i = 0; i < c.count; ++i) {
            const SolverPoint& p = c.points[i];
            // The anchors are turned by the current rotation, since the bodies have moved since rA
            // and rB were set and move again with each correction.
            const glm::vec3 rA = a.rotation * p.anchorA;
            const glm::vec3 rB = b.rotation * p.anchorB;
            const glm::vec3 pointA = a.centre + rA;
            const glm::vec3 pointB = b.centre + rB;
            // Both anchors were the same world point at the start, so their drift along the
            // normal is the change in separation.
            const float separation = p.separation + glm::dot(pointB - pointA, c.normal);
            // Noted before this point is corrected, and signed: the result is 0 or negative, with
            // -0.03 meaning 3 cm deep.
            deepest = std::min(deepest, separation);
            // With the default settings, 0.025 m of penetration gives 0.2 · (-0.025 + 0.005) =
            // -0.004, a 4 mm push. Anything shallower than the slop comes out as 0 and is skipped.
            const float correction =
                std::clamp(settings.baumgarte * (separation + settings.linearSlop),
                           -settings.maxCorrection, 0.0f);
            if (correction >= 0.0f) continue;
            const float mass = EffectiveMass(a, b, rA, rB, c.normal);
            const glm::vec3 impulse = c.normal * (-correction * mass);
            a.centre -= impulse * a.inverseMass;
            b.centre += impulse * b.inverseMass;
            const glm::vec3 spinA = a.inverseInertia * glm::cross(rA, impulse);
            const glm::vec3 spinB = b.inverseInertia * glm::cross(rB, impulse);
            // First-order turn by a small angle, q ± ½ · spin · q. The sum drifts off unit length,
            // so it is normalized at once.
            a.rotation = glm::normalize(a.rotation - glm::quat(0.0f, spinA) * a.rotation * 0.5f);
            b.rotation = glm::normalize(b.rotation + glm::quat(0.0f, spinB) * b.rotation * 0.5f);
        }
    }
    return deepest;
}

}  // namespace engine::physics

#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine::physics {

// The contact solver: sequential impulses on velocities (normal, restitution, two friction
// directions, warm-started from the previous step), then the bodies move, then a few
// position passes push penetrating pairs apart directly. Correcting positions apart from
// velocities means a body resting on the ground gains no upward velocity from its correction,
// which is what lets it settle without jitter and fall asleep. Contacts farther apart than
// touching are "speculative": they let the bodies close the gap within the step but no
// farther, so fast bodies do not pass through thin walls. Bounces are applied last, to the
// velocities alone, so a ball rebounds from the surface rather than from where it was.

/// A body as the solver sees it. Static and kinematic partners have zero inverse mass; a
/// kinematic one carries the velocity of its scripted move.
struct SolverBody {
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    float inverseMass = 0.0f;
    glm::mat3 inverseInertia{0.0f};  ///< world space
    glm::vec3 centre{0.0f};          ///< centre of mass, moved by the position passes
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct SolverPoint {
    glm::vec3 position{0.0f};  ///< world contact point at the start (not used by the solver)
    glm::vec3 anchorA{0.0f};   ///< contact point in body A's frame (relative to its centre)
    glm::vec3 anchorB{0.0f};
    glm::vec3 rA{0.0f};  ///< contact point relative to the centres, world, at the start
    glm::vec3 rB{0.0f};
    float separation = 0.0f;  ///< at the start of the step; negative = penetration
    float normalMass = 0.0f;
    float tangentMass[2] = {0.0f, 0.0f};
    float minNormalVelocity = 0.0f;
    float approachVelocity = 0.0f;  ///< normal relative velocity before solving (for bounces)
    float normalImpulse = 0.0f;     ///< accumulated; seed with last step's value to warm start
    float tangentImpulse[2] = {0.0f, 0.0f};
};

struct SolverContact {
    std::uint32_t bodyA = 0;  ///< indices into the SolverBody array
    std::uint32_t bodyB = 0;
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  ///< from A to B
    glm::vec3 tangent[2];
    float friction = 0.6f;
    float restitution = 0.0f;
    int count = 0;
    SolverPoint points[4];
};

struct SolverSettings {
    float bounceThreshold = 1.0f;  ///< m/s: slower impacts do not bounce
    float linearSlop = 0.005f;     ///< m of penetration left alone (keeps contacts alive)
    float baumgarte = 0.2f;        ///< fraction of the penetration removed per position pass
    float maxCorrection = 0.2f;    ///< m per position pass
};

/// Fills masses, tangents and target velocities of `contacts` from the bodies' state. The
/// points' positions, separations and warm-start impulses must be set; dt in seconds.
void PrepareContacts(const std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts,
                     float dt);

/// Applies the points' accumulated impulses (from the previous step) to the bodies.
void WarmStart(std::vector<SolverBody>& bodies, const std::vector<SolverContact>& contacts);

/// One sequential-impulse pass over all contacts (friction, then normal).
void SolveVelocities(std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts);

/// Bounces, after the bodies have moved: a point that hit faster than the bounce threshold
/// and was pushed apart in the solve leaves at restitution × its approach speed. Velocities
/// only: the body first stops at the surface (that is what the solve did), then goes back.
void ApplyRestitution(std::vector<SolverBody>& bodies, std::vector<SolverContact>& contacts,
                      const SolverSettings& settings);

/// One position pass on the moved bodies; returns the largest remaining penetration (m).
float SolvePositions(std::vector<SolverBody>& bodies, const std::vector<SolverContact>& contacts,
                     const SolverSettings& settings);

}  // namespace engine::physics

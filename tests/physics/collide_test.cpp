/*
 * Checks overlap, sweep, contact and ray queries on boxes, spheres and capsules. A placed shape is
 * a core, given by a centre, axes and half extents, plus a radius around it, so two shapes overlap
 * when their core distance is at most the sum of their radii. Hand-worked tables cover the named
 * situations, and the random tests compare overlaps and sweeps with slower calculations made here.
 * Pairs too near the limit for those calculations to decide are skipped, and a minimum count keeps
 * the skipping rare. Contact normals are expected to point from the first shape to the second.
 */
#include "engine/physics/collide.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace engine::physics {
namespace {

// The glm::quat constructor takes w first, so this is no rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// The size is in full edge lengths: the ground box of height 1 centred at y -0.5 has its top at y
// 0.
WorldShape Box(glm::vec3 c, glm::vec3 size, glm::quat q = kIdentity) {
    return PlaceShape(ColliderShape::Box({0, 0, 0}, size), c, q, {1, 1, 1});
}
WorldShape Sphere(glm::vec3 c, float r) {
    return PlaceShape(ColliderShape::Sphere({0, 0, 0}, r), c, kIdentity, {1, 1, 1});
}
// The height h includes both caps, and axis 0, 1 or 2 selects x, y or z. With radius 0.5 and
// height 3 the core is a segment reaching 1 each way from the centre.
WorldShape Capsule(glm::vec3 c, float r, float h, int axis, glm::quat q = kIdentity) {
    return PlaceShape(ColliderShape::Capsule({0, 0, 0}, r, h, axis), c, q, {1, 1, 1});
}

// An independent reference for the distance between two cores: alternating projections
// (closest point of one core to a point of the other, back and forth) converge to the
// closest pair of two convex sets, and to a common point when they intersect.
glm::vec3 ClosestInCore(const WorldShape& s, const glm::vec3& p) {
    // The offset is measured along each axis and clamped to the half extent there. A zero half
    // extent drops that axis, so the same code serves a box, a segment or a point. The radius is
    // left out on purpose, as callers add it through reach.
    const glm::vec3 d = p - s.center;
    glm::vec3 q = s.center;
    for (int i = 0; i < 3; ++i) {
        q += s.axes[i] * std::clamp(glm::dot(d, s.axes[i]), -s.half[i], s.half[i]);
    }
    return q;
}

float ReferenceDistance(const WorldShape& a, const WorldShape& b) {
    glm::vec3 x = a.center;
    glm::vec3 y = b.center;
    // A fixed number of rounds with no convergence test; the small error that can remain is why
    // callers compare with a tolerance.
    for (int i = 0; i < 600; ++i) {
        y = ClosestInCore(b, x);
        x = ClosestInCore(a, y);
    }
    return glm::length(x - y);
}

// One seeded generator feeds all the draws, so adding or removing a draw changes every shape after
// it.
struct RandomShapes {
    std::mt19937 rng{12345};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    glm::quat Rotation() {
        glm::vec3 axis(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        // A nearly zero vector has no usable direction, and normalizing it would divide by almost
        // nothing.
        if (glm::length(axis) < 1e-3f) axis = {0, 1, 0};
        return glm::angleAxis(Uniform(-3.14f, 3.14f), glm::normalize(axis));
    }
    // The spread bounds each centre coordinate; a smaller one makes overlapping pairs more
    // frequent.
    WorldShape Any(float spread) {
        const glm::vec3 c(Uniform(-spread, spread), Uniform(-spread, spread),
                          Uniform(-spread, spread));
        switch (rng() % 3) {
            case 0:
                return Box(c, {Uniform(0.1f, 2), Uniform(0.1f, 2), Uniform(0.1f, 2)}, Rotation());
            case 1:
                return Sphere(c, Uniform(0.1f, 1));
            default:
                // The least height, 1.3, is more than twice the largest radius, 0.6, so the
                // straight part is at least 0.1 long and the capsule never shrinks to a sphere.
                return Capsule(c, Uniform(0.1f, 0.6f), Uniform(1.3f, 3),
                               static_cast<int>(rng() % 3), Rotation());
        }
    }
};

// --- Overlap ------------------------------------------------------------------------------

struct OverlapCase {
    const char* reason;
    WorldShape a;
    WorldShape b;
    bool overlap;
};

TEST(Overlap, CasesThatBoundsAloneGetWrong) {
    // Turned 45 degrees, a unit box reaches 0.707 along x instead of 0.5. At x 1.15 it therefore
    // meets the other box, since 0.5 + 0.707 = 1.207. At (1.2, 1.2) the centres are 1.697 apart
    // along the diagonal, more than the 0.707 + 0.5 the two cover there.
    const glm::quat y45 = glm::angleAxis(0.785398f, glm::vec3(0, 1, 0));
    // Touching counts as overlap. The sphere at 0.9 on each axis is 0.4 past the corner on all
    // three, a distance of 0.693, so radius 0.6 misses and 0.7 reaches.
    const OverlapCase cases[] = {
        {"boxes 1 cm apart", Box({0, 0, 0}, {1, 1, 1}), Box({1.01f, 0, 0}, {1, 1, 1}), false},
        {"boxes face to face touch", Box({0, 0, 0}, {1, 1, 1}), Box({1.0f, 0, 0}, {1, 1, 1}), true},
        {"boxes overlapping", Box({0, 0, 0}, {1, 1, 1}), Box({0.9f, 0.3f, -0.2f}, {1, 1, 1}), true},
        {"turned box off a corner: bounds overlap, shapes do not", Box({0, 0, 0}, {1, 1, 1}),
         Box({1.2f, 0, 1.2f}, {1, 1, 1}, y45), false},
        {"turned box reaching a face", Box({0, 0, 0}, {1, 1, 1}),
         Box({1.15f, 0, 0}, {1, 1, 1}, y45), true},
        {"sphere off a box corner: bounds overlap, shapes do not", Box({0, 0, 0}, {1, 1, 1}),
         Sphere({0.9f, 0.9f, 0.9f}, 0.6f), false},
        {"sphere reaching a box corner", Box({0, 0, 0}, {1, 1, 1}),
         Sphere({0.9f, 0.9f, 0.9f}, 0.7f), true},
        {"sphere inside a box", Box({0, 0, 0}, {4, 4, 4}), Sphere({0.5f, 0, 0}, 0.1f), true},
        {"capsule lying 1 cm above a box", Box({0, 0, 0}, {4, 1, 4}),
         Capsule({0, 1.01f, 0}, 0.5f, 3, 0), false},
        {"capsule lying on a box, 1 cm deep", Box({0, 0, 0}, {4, 1, 4}),
         Capsule({0, 0.99f, 0}, 0.5f, 3, 0), true},
        {"capsule beside a box edge, 0.566 from it with radius 0.5", Box({0, 0, 0}, {1, 1, 1}),
         Capsule({0.9f, 0.9f, 0}, 0.5f, 2, 2), false},
        {"capsule reaching a box edge, 0.424 from it", Box({0, 0, 0}, {1, 1, 1}),
         Capsule({0.8f, 0.8f, 0}, 0.5f, 2, 2), true},
        {"crossed capsules 0.9 apart with radii 0.5", Capsule({0, 0, 0}, 0.5f, 3, 0),
         Capsule({0, 0.9f, 0}, 0.5f, 3, 2), true},
        {"crossed capsules 1.1 apart", Capsule({0, 0, 0}, 0.5f, 3, 0),
         Capsule({0, 1.1f, 0}, 0.5f, 3, 2), false},
        {"parallel capsules side by side, apart", Capsule({0, 0, 0}, 0.5f, 3, 0),
         Capsule({0.5f, 1.05f, 0}, 0.5f, 3, 0), false},
        {"spheres touching", Sphere({0, 0, 0}, 0.5f), Sphere({0, 1.0f, 0}, 0.5f), true},
        {"sphere against a capsule's cap", Capsule({0, 0, 0}, 0.5f, 3, 1),
         Sphere({0, 1.95f, 0}, 0.5f), true},
        {"sphere beyond a capsule's cap", Capsule({0, 0, 0}, 0.5f, 3, 1),
         Sphere({0.7f, 2.3f, 0}, 0.3f), false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // Both orders are tried because the answer must not depend on which shape comes first.
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
    }
}

TEST(Overlap, AgreesWithAnIndependentDistanceOnRandomPairs) {
    RandomShapes random;
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const WorldShape a = random.Any(2.0f);
        const WorldShape b = random.Any(2.0f);
        const float reference = ReferenceDistance(a, b);
        const ClosestPoints closest = CoreClosestPoints(a, b);
        SCOPED_TRACE(i);
        // With separate cores the distance has to match, and the two reported points have to lie
        // that far apart. When the cores meet, only a distance near zero is required, as no single
        // closest pair exists.
        if (reference > 1e-3f) {
            EXPECT_NEAR(closest.distance, reference, 2e-3f);
            EXPECT_NEAR(glm::length(closest.onB - closest.onA), closest.distance, 1e-3f);
        } else {
            EXPECT_LT(closest.distance, 2e-3f);
        }
        const float reach = a.radius + b.radius;
        // The reference has an error of its own, so a near tie proves nothing. Two shapes without
        // radius whose cores meet also end here, with both values near 0.
        if (std::fabs(reference - reach) < 3e-3f) continue;  // too close to call
        EXPECT_EQ(Overlap(a, b), reference <= reach)
            << "distance " << reference << " reach " << reach;
        ++checked;
    }
    // At most 99 of the 3000 pairs may be skipped.
    EXPECT_GT(checked, 2900);
}

// --- Sweeps -------------------------------------------------------------------------------

TEST(SweptOverlap, CasesWhereTheEndsMissButThePathDoesNot) {
    const WorldShape wall = Box({0, 0, 0}, {4, 4, 0.1f});
    // For the diagonal moves past this box, the path in x and z is the line z = x + 3, which
    // passes 2.12 from the centre, while two unit boxes cover only 1.414 in that direction. Ending
    // at z 2 makes it z = x + 1.5, which passes at 1.06 and clips the corner.
    const WorldShape corner = Box({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* reason;
        WorldShape mover;  // at the end of its move
        // The start is the end position minus this: the first box ends at z 1 and starts at z -1,
        // on the other side of the wall.
        glm::vec3 motion;
        // Points to one of the two local shapes above, which outlive the table.
        const WorldShape* other;
        bool hit;
    } cases[] = {
        {"box through a thin wall", Box({0, 0, 1}, {1, 1, 0.2f}), {0, 0, 2}, &wall, true},
        {"box stopping short of the wall",
         Box({0, 0, -0.6f}, {1, 1, 0.2f}),
         {0, 0, 2},
         &wall,
         false},
        {"box sliding past beside the wall", Box({3, 0, 1}, {1, 1, 1}), {0, 0, 2}, &wall, false},
        {"diagonal path by a corner: the swept bounds overlap, the path misses",
         Box({0.5f, 0, 3.5f}, {1, 1, 1}),
         {3, 0, 3},
         &corner,
         false},
        {"diagonal path clipping the corner",
         Box({0.5f, 0, 2.0f}, {1, 1, 1}),
         {3, 0, 3},
         &corner,
         true},
        {"sphere through a thin wall", Sphere({0, 0, 1}, 0.2f), {0, 0, 2}, &wall, true},
        {"sphere passing over the wall's top", Sphere({0, 2.3f, 1}, 0.2f), {0, 0, 2}, &wall, false},
        {"capsule through a thin wall", Capsule({0, 0, 1}, 0.2f, 1, 0), {0, 0, 2}, &wall, true},
        {"no motion: plain overlap", Box({0, 0, 3}, {1, 1, 1}), {0, 0, 0}, &wall, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(SweptOverlap(c.mover, c.motion, *c.other), c.hit);
    }
}

TEST(SweptOverlap, AgreesWithSampledPositionsOnRandomMoves) {
    RandomShapes random;
    int checked = 0;
    for (int i = 0; i < 600; ++i) {
        const WorldShape a = random.Any(2.5f);
        const WorldShape b = random.Any(1.0f);
        const glm::vec3 motion(random.Uniform(-3, 3), random.Uniform(-3, 3), random.Uniform(-3, 3));
        float nearest = 1e9f;
        for (int k = 0; k <= 400; ++k) {
            WorldShape at = a;
            // Counts back from the end position: k = 0 gives the start of the move and k = 400 the
            // end itself. Only the centre changes, as a sweep does not turn the shape.
            at.center -= motion * (1.0f - static_cast<float>(k) / 400.0f);
            nearest = std::min(nearest, CoreClosestPoints(at, b).distance);
        }
        const float reach = a.radius + b.radius;
        // Samples lie at most 5.2 / 400 = 0.013 apart, so the true nearest distance can be about
        // 0.0065 below the sampled one. The 0.01 band covers that error.
        if (std::fabs(nearest - reach) < 0.01f) continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(SweptOverlap(a, motion, b), nearest <= reach);
        ++checked;
    }
    // At most 49 of the 600 moves may be skipped.
    EXPECT_GT(checked, 550);
}

// --- Contact manifolds ----------------------------------------------------------------------

float Deepest(const Manifold& m) {
    // A negative separation is a depth, so the smallest value is the deepest point. An empty
    // manifold gives 1e9, which fails the comparisons made with it.
    float d = 1e9f;
    for (int i = 0; i < m.count; ++i) d = std::min(d, m.points[i].separation);
    return d;
}

TEST(Collide, BoxOnGroundGivesFourCornersEitherWayRound) {
    const WorldShape ground = Box({0, -0.5f, 0}, {10, 1, 10});
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    // One gap is open but inside the 0.01 margin, the other is a 2 cm penetration; both must give
    // the full set of corners.
    for (const float gap : {0.003f, -0.02f}) {
        const WorldShape box = Box({1, 0.5f + gap, 2}, {1, 1, 1}, turned);
        for (const bool groundFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "gap " << gap << (groundFirst ? " ground first" : " box first"));
            Manifold m;
            ASSERT_TRUE(groundFirst ? Collide(ground, box, 0.01f, m)
                                    : Collide(box, ground, 0.01f, m));
            ASSERT_EQ(m.count, 4);
            const float up = groundFirst ? 1.0f : -1.0f;  // from the first shape to the second
            EXPECT_NEAR(m.normal.y, up, 1e-5f);
            for (int i = 0; i < m.count; ++i) {
                EXPECT_NEAR(m.points[i].separation, gap, 1e-4f);
                // A contact lies halfway between the two surfaces: with the ground at 0 and the
                // box bottom at 0.003, its height is 0.0015.
                EXPECT_NEAR(m.points[i].position.y, gap * 0.5f, 1e-4f);
                // At the box's bottom corners: 0.707 from its vertical axis.
                const glm::vec2 r(m.points[i].position.x - 1, m.points[i].position.z - 2);
                EXPECT_NEAR(glm::length(r), 0.70711f, 1e-3f);
            }
        }
    }
}

TEST(Collide, LargeBoxOnSmallBoxKeepsAtMostFourPointsOnTheSmallFace) {
    // The post's top is at y 0.5 and the slab's bottom at 0.49, hence the separation of -0.01. The
    // slab covers the whole top, so the contact area is the post's face and no point may lie
    // outside its half width of 0.5.
    const WorldShape post = Box({0, 0, 0}, {1, 1, 1});
    const WorldShape slab =
        Box({0.1f, 0.99f, 0}, {3, 1, 3}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
    Manifold m;
    ASSERT_TRUE(Collide(post, slab, 0.01f, m));
    EXPECT_EQ(m.count, 4);
    for (int i = 0; i < m.count; ++i) {
        EXPECT_LE(std::fabs(m.points[i].position.x), 0.5f + 1e-4f);
        EXPECT_LE(std::fabs(m.points[i].position.z), 0.5f + 1e-4f);
        EXPECT_NEAR(m.points[i].separation, -0.01f, 1e-4f);
    }
}

TEST(Collide, EdgeOnEdgeGivesOnePointBetweenTheEdges) {
    // A box turned 45° about z, resting its lower edge across the upper edge of a box turned
    // 45° about x: the edges cross at right angles.
    const WorldShape lower =
        Box({0, 0, 0}, {1, 1, 1}, glm::angleAxis(0.785398f, glm::vec3(1, 0, 0)));
    const float top = 0.70711f;
    // Each turned box reaches 0.70711 from its centre to its edge. Lowering the upper one by 0.01
    // puts its edge at y 0.69711, and the contact belongs midway between the edges, at 0.70211.
    const WorldShape upper = Box({0, top + 0.70711f - 0.01f, 0}, {1, 1, 1},
                                 glm::angleAxis(0.785398f, glm::vec3(0, 0, 1)));
    Manifold m;
    ASSERT_TRUE(Collide(lower, upper, 0.01f, m));
    ASSERT_EQ(m.count, 1);
    EXPECT_NEAR(m.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(m.points[0].separation, -0.01f, 1e-4f);
    EXPECT_NEAR(glm::length(m.points[0].position - glm::vec3(0, top - 0.005f, 0)), 0.0f, 1e-3f);
}

struct RoundCase {
    const char* reason;
    WorldShape a;
    WorldShape b;
    int count;
    // Points from a to b, so listing the sphere before the ground turns it downwards.
    glm::vec3 normal;
    // Separation of the deepest point; the others are not compared.
    float separation;
};

TEST(Collide, RoundShapes) {
    const WorldShape ground = Box({0, -0.5f, 0}, {10, 1, 10});
    // With a centre inside the box, depth is the way out plus the radius: the sphere at x 0.8 is
    // 0.2 from the face at 1, giving 0.2 + 0.3 = 0.5. The capsule at y 0.3 gives 0.2 + 0.2 = 0.4.
    // For the parallel capsules the cores span -1 to 1 and -0.5 to 1.5, so the two points belong
    // to the shared part from -0.5 to 1.
    const RoundCase cases[] = {
        {"sphere 2 mm above the ground",
         ground,
         Sphere({1, 0.502f, 0}, 0.5f),
         1,
         {0, 1, 0},
         0.002f},
        {"sphere sunk 3 cm", Sphere({1, 0.47f, 0}, 0.5f), ground, 1, {0, -1, 0}, -0.03f},
        {"sphere centre inside a box: out through the nearest face",
         Box({0, 0, 0}, {2, 2, 2}),
         Sphere({0.8f, 0.1f, 0}, 0.3f),
         1,
         {1, 0, 0},
         -0.5f},
        {"capsule lying on the ground: both ends",
         ground,
         Capsule({0, 0.49f, 0}, 0.5f, 3, 2),
         2,
         {0, 1, 0},
         -0.01f},
        {"capsule standing on the ground: one end",
         ground,
         Capsule({0, 1.49f, 0}, 0.5f, 3, 1),
         1,
         {0, 1, 0},
         -0.01f},
        {"capsule through a box core: pushed out the short way",
         Box({0, 0, 0}, {4, 1, 4}),
         Capsule({0, 0.3f, 0}, 0.2f, 6, 0),
         2,
         {0, 1, 0},
         -0.4f},
        {"capsules crossed",
         Capsule({0, 0, 0}, 0.5f, 3, 0),
         Capsule({0, 0.95f, 0}, 0.5f, 3, 2),
         1,
         {0, 1, 0},
         -0.05f},
        {"capsules parallel: both ends of the shared span",
         Capsule({0, 0, 0}, 0.5f, 3, 0),
         Capsule({0.5f, 0.95f, 0}, 0.5f, 3, 0),
         2,
         {0, 1, 0},
         -0.05f},
        {"spheres", Sphere({0, 0, 0}, 0.5f), Sphere({0, 0, 0.9f}, 0.5f), 1, {0, 0, 1}, -0.1f},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.reason);
        Manifold m;
        // The 0.01 margin is what lets the sphere 2 mm above the ground report a contact.
        ASSERT_TRUE(Collide(c.a, c.b, 0.01f, m));
        EXPECT_EQ(m.count, c.count);
        EXPECT_NEAR(glm::length(m.normal - c.normal), 0.0f, 1e-4f);
        EXPECT_NEAR(Deepest(m), c.separation, 1e-4f);
    }
}

TEST(Collide, MarginBoundsSpeculativePoints) {
    const WorldShape ground = Box({0, -0.5f, 0}, {10, 1, 10});
    // Each shape has its lowest point at y 0.05. A margin of 0.02 must therefore give no contact
    // and an empty manifold, while 0.1 must report the 5 cm gap as a positive separation.
    for (const WorldShape& s : {Box({0, 0.55f, 0}, {1, 1, 1}), Sphere({0, 0.55f, 0}, 0.5f),
                                Capsule({0, 0.55f, 0}, 0.5f, 2, 0)}) {
        Manifold m;
        EXPECT_FALSE(Collide(ground, s, 0.02f, m));
        EXPECT_EQ(m.count, 0);
        ASSERT_TRUE(Collide(ground, s, 0.1f, m));
        EXPECT_NEAR(Deepest(m), 0.05f, 1e-4f);
    }
}

// --- Rays -------------------------------------------------------------------------------------

struct RayCase {
    const char* reason;
    WorldShape shape;
    glm::vec3 origin;
    glm::vec3 dir;
    float maxDistance;
    bool hit;
    // This and the normal are compared only for hits, so the rows that miss hold placeholders.
    float distance;
    glm::vec3 normal;
};

TEST(RayCast, ShapesHitAtTheirSurfaceWithOutwardNormals) {
    // The turned box has a corner at x -0.70711. A ray at z 0.1 meets the sloping face 0.1 further
    // in, at a distance of 5 - 0.70711 + 0.1 = 4.39289.
    const glm::quat turned = glm::angleAxis(0.785398f, glm::vec3(0, 1, 0));
    // A ray starting inside a box hits at distance 0 with a normal against its own direction. The
    // capsule of height 4 and radius 0.5 has straight sides up to y 1.5 and ends at y 2, so a ray
    // at 1.2 hits the side and one at 2.1 passes over.
    const RayCase cases[] = {
        {"box face", Box({0, 0, 0}, {2, 2, 2}), {-5, 0, 0}, {1, 0, 0}, 10, true, 4, {-1, 0, 0}},
        {"box beyond reach", Box({0, 0, 0}, {2, 2, 2}), {-5, 0, 0}, {1, 0, 0}, 3.9f, false, 0, {}},
        {"box missed", Box({0, 0, 0}, {2, 2, 2}), {-5, 1.1f, 0}, {1, 0, 0}, 10, false, 0, {}},
        {"turned box: its corner faces the ray",
         Box({0, 0, 0}, {1, 1, 1}, turned),
         {-5, 0, 0.1f},
         {1, 0, 0},
         10,
         true,
         5 - 0.70711f + 0.1f,
         glm::normalize(glm::vec3(-1, 0, 1))},
        {"from inside a box",
         Box({0, 0, 0}, {2, 2, 2}),
         {0.5f, 0, 0},
         {0, 1, 0},
         10,
         true,
         0,
         {0, -1, 0}},
        {"sphere", Sphere({0, 0, 3}, 1), {0, 0, 0}, {0, 0, 1}, 10, true, 2, {0, 0, -1}},
        {"sphere behind the ray", Sphere({0, 0, -3}, 1), {0, 0, 0}, {0, 0, 1}, 10, false, 0, {}},
        {"capsule side",
         Capsule({0, 0, 0}, 0.5f, 4, 1),
         {-3, 1.2f, 0},
         {1, 0, 0},
         10,
         true,
         2.5f,
         {-1, 0, 0}},
        {"capsule cap from above",
         Capsule({0, 0, 0}, 0.5f, 4, 1),
         {0, 5, 0},
         {0, -1, 0},
         10,
         true,
         3,
         {0, 1, 0}},
        {"capsule missed past its cap",
         Capsule({0, 0, 0}, 0.5f, 4, 1),
         {-3, 2.1f, 0},
         {1, 0, 0},
         10,
         false,
         0,
         {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.reason);
        RayHit hit;
        ASSERT_EQ(RayCast(c.shape, c.origin, c.dir, c.maxDistance, hit), c.hit);
        // After a miss the contents of hit are not checked.
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
        // Ties the reported point to the reported distance, so the two cannot disagree.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + c.dir * hit.distance)), 0.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace engine::physics

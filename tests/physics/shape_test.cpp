/*
 * Checks how a collider shape, given in its owner's local space, becomes a world-space shape under
 * a position, rotation and scale. Expected values are worked out by hand and compared within small
 * tolerances. The first test runs a table of scaled shapes without rotation, the second adds a
 * quarter turn and checks the bounds, and the last feeds placed shapes to the volume and inertia
 * functions.
 */
#include "engine/physics/shape.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

// The scalar part w comes first in this constructor, so this is no rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

struct ScaleCase {
    const char* reason;
    ColliderShape shape;
    glm::vec3 scale;
    glm::vec3 center;  // expected, with the owner at (10, 0, 0), unrotated
    // Half extents for a box; for a capsule, half the core segment along its axis, without the
    // caps: 2 × 3 / 2 - 0.25 = 2.75. Zero for a sphere.
    glm::vec3 half;
    float radius;
};

TEST(PlaceShape, ScaleAppliesToTheShapeAsColliderComponentsDo) {
    const ScaleCase cases[] = {
        {"box: size times |scale| per axis, centre scaled",
         ColliderShape::Box({1, 0, 0}, {1, 2, 3}),
         {2, 0.5f, -1},
         {12, 0, 0},
         {1, 0.5f, 1.5f},
         0},
        {"sphere: radius times the largest |scale|",
         ColliderShape::Sphere({0, 1, 0}, 0.5f),
         {1, -3, 2},
         {10, -3, 0},
         {0, 0, 0},
         1.5f},
        {"capsule along y: height 8 × |0.5| = 4, radius 0.5 × max(|2|, |1|) = 1: core half 1",
         ColliderShape::Capsule({0, 0, 0}, 0.5f, 8, 1),
         {2, 0.5f, 1},
         {10, 0, 0},
         {0, 1, 0},
         1.0f},
        {"capsule along x: the core runs along x",
         ColliderShape::Capsule({0, 0, 0}, 0.25f, 2, 0),
         {3, 1, 1},
         {10, 0, 0},
         {2.75f, 0, 0},
         0.25f},
        {"capsule shorter than its diameter: a sphere",
         ColliderShape::Capsule({0, 0, 0}, 1, 1.5f, 2),
         {1, 1, 1},
         {10, 0, 0},
         {0, 0, 0},
         1.0f},
        {"negative sizes count as their magnitudes",
         ColliderShape::Box({0, 0, 0}, {-2, 2, 2}),
         {1, 1, 1},
         {10, 0, 0},
         {1, 1, 1},
         0},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.reason);
        const WorldShape w = PlaceShape(c.shape, {10, 0, 0}, kIdentity, c.scale);
        ExpectVec(w.center, c.center);
        ExpectVec(w.half, c.half);
        EXPECT_NEAR(w.radius, c.radius, 1e-6f);
    }
}

TEST(PlaceShape, RotationTurnsTheCentreOffsetAndTheAxes) {
    const glm::quat quarter = glm::angleAxis(1.5707963f, glm::vec3(0, 1, 0));  // +x -> -z
    const WorldShape w =
        PlaceShape(ColliderShape::Box({1, 0, 0}, {2, 1, 1}), {0, 0, 0}, quarter, {1, 1, 1});
    ExpectVec(w.center, {0, 0, -1});
    ExpectVec(w.axes[0], {0, 0, -1});
    const Aabb b = Bounds(w);
    // The 2 m side now lies along z around the centre at -1, so z spans -2 to 0.
    ExpectVec(b.min, {-0.5f, -0.5f, -2});
    ExpectVec(b.max, {0.5f, 0.5f, 0});
}

TEST(PlaceShape, InertiaOfSimpleShapes) {
    const WorldShape box =
        PlaceShape(ColliderShape::Box({0, 0, 0}, {1, 2, 3}), {}, kIdentity, {1, 1, 1});
    // Mass 12 cancels the 1/12 in m/12 · (b² + c²), leaving plain sums of squared sides.
    ExpectVec(PrincipalInertia(box, 12.0f), {4 + 9, 1 + 9, 1 + 4});
    EXPECT_NEAR(Volume(box), 6.0f, 1e-5f);
    const WorldShape ball =
        PlaceShape(ColliderShape::Sphere({0, 0, 0}, 0.5f), {}, kIdentity, {1, 1, 1});
    // A solid ball has 2/5 · m · r² = 0.4 × 0.25 = 0.1 about each axis.
    ExpectVec(PrincipalInertia(ball, 1.0f), glm::vec3(0.1f));
    // A capsule spins more easily about its own axis than across it.
    const WorldShape capsule =
        PlaceShape(ColliderShape::Capsule({0, 0, 0}, 0.2f, 2, 2), {}, kIdentity, {1, 1, 1});
    const glm::vec3 i = PrincipalInertia(capsule, 1.0f);
    // The capsule was built with axis index 2, so z is its long axis and x and y match by
    // symmetry.
    EXPECT_LT(i.z, i.x);
    EXPECT_FLOAT_EQ(i.x, i.y);
}

}  // namespace
}  // namespace engine::physics

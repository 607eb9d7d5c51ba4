// Spline paths: arc-length percent, the curve through its control points, moving and
// stretching points, fixed local points and degenerate paths.

#include "engine/spline/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"

namespace engine {
namespace {

// Checks the geometry of a spline path: positions and tangents by percent of arc length, the total
// length, and the search for the percent closest to a point. Most tests build a path on point
// objects, query it, and in some cases move those objects and query again, so a curve kept from an
// earlier query would be noticed. Expected values come from straight lines worked out by hand or,
// for the uneven curve, from comparing the path's own queries with each other.
class SplinePathTest : public ::testing::Test {
protected:
    // A path whose control points are new objects at `positions` (world space).
    SplinePath& PathThrough(const std::vector<glm::vec3>& positions) {
        GameObject& root = world.CreateObject("Spline");
        auto* path = root.AddComponent<SplinePath>();
        for (const glm::vec3& p : positions) {
            GameObject& point = world.CreateObject("Point");
            point.transform().SetPosition(p);
            // The path refers to the point object rather than to a fixed position, which is why
            // moving the object later moves the curve.
            path->points.push_back(&point);
        }
        return *path;
    }

    World world;
};

void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST_F(SplinePathTest, APathWhosePointsPartInPlayBuildsItsTableWithoutAllocating) {
    // The dog's body path: rear and front start on one spot and part as it grows.
    GameObject& rear = world.CreateObject("Rear");
    GameObject& front = world.CreateObject("Front");
    GameObject& tmpl = world.CreateTemplate("Body");
    // The two points are not children of the template, so the instance keeps referring to these
    // same objects and moving front below affects it.
    tmpl.AddComponent<SplinePath>()->points = {&rear, &front};
    const SplinePath& path = *world.Instantiate(tmpl).GetComponent<SplinePath>();
    // Queried before counting starts, while both points coincide: the path has no length and its
    // middle is that one spot.
    ExpectVec(glm::vec3(0.0f), path.Position(0.5f), 1e-6f);
    // From here on, allocations on this thread count, including any made by the checks inside the
    // loop.
    test::CountAllocations count;
    for (int i = 1; i <= 10; ++i) {
        front.transform().SetPosition({0.0f, 0.0f, static_cast<float>(i)});
        // Rear stays at the origin, so the middle is half of front's z: 0.5 in the first round and
        // 5 in the last.
        ExpectVec({0.0f, 0.0f, 0.5f * static_cast<float>(i)}, path.Position(0.5f), 1e-4f);
    }
    EXPECT_EQ(count.count(), 0u);
}

// Control points bunched at one end and spread at the other, bending in two planes.
const std::vector<glm::vec3> kUneven = {{0.0f, 0.0f, 0.0f},
                                        {0.4f, 0.0f, 0.3f},
                                        {6.0f, 2.0f, 1.0f},
                                        {7.0f, 2.0f, 8.0f},
                                        {7.5f, 0.0f, 9.0f}};

TEST_F(SplinePathTest, PassesThroughItsControlPointsFromFirstToLast) {
    SplinePath& path = PathThrough(kUneven);
    ExpectVec(kUneven.front(), path.Position(0.0f), 1e-5f);
    ExpectVec(kUneven.back(), path.Position(1.0f), 1e-5f);
    // Every inner control point lies on the curve.
    for (std::size_t i = 1; i + 1 < kUneven.size(); ++i) {
        SCOPED_TRACE(i);
        // ClosestPercent finds the nearest place on the curve and Position maps it back; the
        // result equals the control point only if the curve passes through it. The two ends are
        // checked above.
        ExpectVec(kUneven[i], path.Position(path.ClosestPercent(kUneven[i])), 1e-3f);
    }
    // Percent is limited to [0, 1].
    ExpectVec(kUneven.front(), path.Position(-0.5f), 1e-5f);
    ExpectVec(kUneven.back(), path.Position(2.0f), 1e-5f);
}

TEST_F(SplinePathTest, PercentAndPositionRoundTrip) {
    SplinePath& path = PathThrough(kUneven);
    for (int i = 0; i <= 20; ++i) {
        const float p = static_cast<float>(i) / 20.0f;
        SCOPED_TRACE(p);
        EXPECT_NEAR(p, path.ClosestPercent(path.Position(p)), 1e-4f);
    }
}

// The uneven spacing of the control points is what gives this test its force: stepping by raw
// curve parameter would make long steps on wide spans and short ones where points are bunched.
TEST_F(SplinePathTest, EqualPercentStepsAreEqualDistancesAlongTheCurve) {
    SplinePath& path = PathThrough(kUneven);
    constexpr int kSteps = 200;
    const float length = path.Length();
    // Short chords are the arc to within a hair on this curve.
    float sum = 0.0f;
    glm::vec3 prev = path.Position(0.0f);
    for (int i = 1; i <= kSteps; ++i) {
        const glm::vec3 p = path.Position(static_cast<float>(i) / kSteps);
        const float step = glm::distance(prev, p);
        // Each of the 200 chords may differ from length / 200 by at most half a percent.
        EXPECT_NEAR(length / kSteps, step, 0.005f * length / kSteps) << "step " << i;
        sum += step;
        prev = p;
    }
    EXPECT_NEAR(length, sum, 1e-3f * length);
}

// From a to b is (3, 4, 0), so the length is 5 and the unit direction (0.6, 0.8, 0) at every
// percent. At 0.5 the position is (2.5, 2, -2).
TEST_F(SplinePathTest, TwoPointPathIsTheStraightLineBetweenThem) {
    const glm::vec3 a{1.0f, 0.0f, -2.0f};
    const glm::vec3 b{4.0f, 4.0f, -2.0f};
    SplinePath& path = PathThrough({a, b});
    EXPECT_NEAR(5.0f, path.Length(), 1e-4f);
    for (float p : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        SCOPED_TRACE(p);
        ExpectVec(glm::mix(a, b, p), path.Position(p), 1e-4f);
        ExpectVec(glm::vec3(0.6f, 0.8f, 0.0f), path.Tangent(p), 1e-4f);
    }
}

TEST_F(SplinePathTest, TangentIsTheUnitDirectionOfTravel) {
    SplinePath& path = PathThrough(kUneven);
    for (float p : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f}) {
        SCOPED_TRACE(p);
        // Estimates the direction from two nearby positions. At percent 0 and 1 the window is cut
        // to one side, which still leaves 2e-4 between the samples, so the difference being
        // normalised is not zero.
        const float lo = std::max(0.0f, p - 2e-4f);
        const float hi = std::min(1.0f, p + 2e-4f);
        const glm::vec3 along = glm::normalize(path.Position(hi) - path.Position(lo));
        const glm::vec3 t = path.Tangent(p);
        EXPECT_NEAR(1.0f, glm::length(t), 1e-5f);
        // A dot product of 0.9999 allows an angle of about 0.8 degrees between the two unit
        // vectors.
        EXPECT_GT(glm::dot(along, t), 0.9999f);
    }
}

TEST_F(SplinePathTest, MovingOrStretchingControlPointsMovesTheCurve) {
    // The dog's body: a scaled parent with the path's points at its two ends.
    GameObject& body = world.CreateObject("Body");
    body.transform().SetLocalScale({1.0f, 1.0f, 3.0f});
    GameObject& rear = world.CreateObject("RearPoint", &body);
    GameObject& front = world.CreateObject("FrontPoint", &body);
    rear.transform().SetLocalPosition({0.0f, 0.0f, -0.5f});
    front.transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
    // The path object is not a child of the body, so the scale reaches the curve only through the
    // points' world positions: 0.5 * 3 = 1.5 at the front, and 2.5 after growing.
    auto* path = world.CreateObject("Spline").AddComponent<SplinePath>();
    path->points = {&rear, &front};
    EXPECT_NEAR(3.0f, path->Length(), 1e-4f);
    ExpectVec({0.0f, 0.0f, 1.5f}, path->Position(1.0f), 1e-5f);

    body.transform().SetLocalScale({1.0f, 1.0f, 5.0f});  // the dog grew
    EXPECT_NEAR(5.0f, path->Length(), 1e-4f);
    ExpectVec({0.0f, 0.0f, 2.5f}, path->Position(1.0f), 1e-5f);

    front.transform().SetPosition({2.0f, 0.0f, 2.5f});  // the front swung sideways
    // Rear is still at (0, 0, -2.5) and front is now at (2, 0, 2.5), so the middle is (1, 0, 0).
    ExpectVec({1.0f, 0.0f, 0.0f}, path->Position(0.5f), 1e-4f);
}

TEST_F(SplinePathTest, LocalPointsFollowThePathObject) {
    GameObject& root = world.CreateObject("Spline");
    auto* path = root.AddComponent<SplinePath>();
    path->localPoints = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
    root.transform().SetLocalPosition({3.0f, 1.0f, 0.0f});
    root.transform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // local +z is world +x
    // The last local point, 2 along z, turns into 2 along world x and is added to the root's
    // position: 3 + 2 = 5.
    ExpectVec({5.0f, 1.0f, 0.0f}, path->Position(1.0f), 1e-5f);
    root.transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    ExpectVec({2.0f, 0.0f, 0.0f}, path->Position(1.0f), 1e-5f);
}

TEST_F(SplinePathTest, DegeneratePathsGiveSafeAnswers) {
    GameObject& root = world.CreateObject("Spline");
    // Away from the origin, so that falling back to the path object's position can be told from
    // returning zero.
    root.transform().SetLocalPosition({9.0f, 0.0f, 0.0f});
    auto* path = root.AddComponent<SplinePath>();
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    GameObject& gone = world.CreateObject("Gone");
    a.transform().SetPosition({1.0f, 0.0f, 0.0f});
    b.transform().SetPosition({1.0f, 0.0f, 4.0f});
    world.Destroy(gone);  // its destruction is requested: skipped from now on

    struct Case {
        std::vector<Ref<GameObject>> points;
        glm::vec3 midpoint;
        float length;
        const char* why;
    };
    const Case cases[] = {
        {{}, {9.0f, 0.0f, 0.0f}, 0.0f, "no points: the path object's own position"},
        {{&a}, {1.0f, 0.0f, 0.0f}, 0.0f, "one point: that point"},
        {{&a, &a, &b, &b}, {1.0f, 0.0f, 2.0f}, 4.0f, "repeated points count once"},
        {{&a, &gone, Ref<GameObject>(), &b},
         {1.0f, 0.0f, 2.0f},
         4.0f,
         "a point being destroyed and an empty handle are skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One path serves all cases, so each assignment must also replace the curve of the case
        // before.
        path->points = c.points;
        ExpectVec(c.midpoint, path->Position(0.5f), 1e-4f);
        EXPECT_NEAR(c.length, path->Length(), 1e-4f);
        // Two of the cases have zero length, where normalising a zero difference would give NaN; a
        // unit vector is expected even there.
        const glm::vec3 t = path->Tangent(0.5f);
        EXPECT_NEAR(1.0f, glm::length(t), 1e-5f);
        EXPECT_FALSE(std::isnan(path->ClosestPercent({0.0f, 0.0f, 1.0f})));
    }
}

TEST_F(SplinePathTest, InstantiatedPathUsesTheCopysOwnPoints) {
    GameObject& original = world.CreateTemplate("Dog");
    GameObject& rear = world.CreateTemplate("Rear", &original);
    GameObject& front = world.CreateTemplate("Front", &original);
    front.transform().SetLocalPosition({0.0f, 0.0f, 3.0f});
    original.AddComponent<SplinePath>()->points = {&rear, &front};

    GameObject& copy = world.Instantiate(original);
    // Only the copy is moved, so x = 10 shows that its path uses the copied points; the template's
    // front stays at x = 0.
    copy.transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    ExpectVec({10.0f, 0.0f, 3.0f}, copy.GetComponent<SplinePath>()->Position(1.0f), 1e-5f);
}

}  // namespace
}  // namespace engine

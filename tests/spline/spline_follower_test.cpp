// Spline followers: placing by percent, paths assigned at run time, following a moving path.

#include "engine/spline/spline_follower.h"

#include <gtest/gtest.h>

#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Drives a follower along a straight path of length 10 on the z axis, so the expected z is ten
// times the percent. The fixture wires path and follower together, and the tests then change the
// percent, the path handle or an end point. SetPercent and Place act at once, while a moved path
// reaches the object through a driver step. The last test builds its own template to check how
// handles are carried over to a copy.
void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance = 1e-4f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// A straight path from (0, 0, 0) to (0, 0, 10) through two point objects, and a follower.
class SplineFollowerTest : public ::testing::Test {
protected:
    // Runs after the member initialisers below, so the objects and components it wires together
    // already exist.
    SplineFollowerTest() {
        start.transform().SetPosition({0.0f, 0.0f, 0.0f});
        end.transform().SetPosition({0.0f, 0.0f, 10.0f});
        path->points = {&start, &end};
        follower->path = path;
    }

    // Declared first because the driver and the objects below are built from it; members are
    // destroyed in reverse order, so it also outlives the driver.
    World world;
    HeadlessDriver driver{world};
    GameObject& start = world.CreateObject("Start");
    GameObject& end = world.CreateObject("End");
    SplinePath* path = world.CreateObject("Spline").AddComponent<SplinePath>();
    GameObject& piece = world.CreateObject("Piece");
    SplineFollower* follower = piece.AddComponent<SplineFollower>();
};

// Values outside [0, 1] are clamped before they are stored: 1.5 reads back as 1 and gives z = 10,
// -0.2 reads back as 0.
TEST_F(SplineFollowerTest, SetPercentPlacesTheObjectAtOnce) {
    struct Case {
        float set;
        float percent;
        float z;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 2.5f}, {1.0f, 1.0f, 10.0f}, {1.5f, 1.0f, 10.0f}, {-0.2f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        follower->SetPercent(c.set);
        EXPECT_EQ(c.percent, follower->Percent());
        ExpectVec({0.0f, 0.0f, c.z}, piece.transform().position());
    }
}

TEST_F(SplineFollowerTest, PathAssignedAtRunTime) {
    follower->path.Reset();
    piece.transform().SetPosition({5.0f, 5.0f, 5.0f});
    follower->SetPercent(0.5f);  // no path: the percent is kept, the object stays
    EXPECT_EQ(0.5f, follower->Percent());
    ExpectVec({5.0f, 5.0f, 5.0f}, piece.transform().position());

    follower->path = path;
    // Uses the percent kept from the call made without a path: 0.5 of 10 is z = 5.
    follower->Place();
    ExpectVec({0.0f, 0.0f, 5.0f}, piece.transform().position());
}

TEST_F(SplineFollowerTest, FollowKeepsTheObjectOnAMovingPath) {
    struct Case {
        bool follow;
        glm::vec3 after;
    };
    // Halfway along the stretched path is 18 / 2 = 9; without follow the object stays at 10 / 2 =
    // 5.
    const Case cases[] = {{true, {0.0f, 0.0f, 9.0f}}, {false, {0.0f, 0.0f, 5.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.follow);
        // Both cases share one world, so the end point is put back from the 18 left by the
        // previous round.
        end.transform().SetPosition({0.0f, 0.0f, 10.0f});
        follower->follow = c.follow;
        follower->SetPercent(0.5f);
        driver.Step();
        end.transform().SetPosition({0.0f, 0.0f, 18.0f});  // the path stretches
        driver.Step();                                     // late update re-places it
        ExpectVec(c.after, piece.transform().position());
    }
}

// The copy's root is at x = 3 and its second point 4 further along z, so percent 1 gives (3, 0,
// 4). A handle still naming the template's path would give x = 0.
TEST_F(SplineFollowerTest, InstantiatedFollowerSitsOnTheCopysPath) {
    GameObject& dog = world.CreateTemplate("Dog");
    GameObject& a = world.CreateTemplate("A", &dog);
    GameObject& b = world.CreateTemplate("B", &dog);
    b.transform().SetLocalPosition({0.0f, 0.0f, 4.0f});
    auto* dogPath = dog.AddComponent<SplinePath>();
    dogPath->points = {&a, &b};
    GameObject& food = world.CreateTemplate("Food", &dog);
    food.AddComponent<SplineFollower>()->path = dogPath;

    GameObject& copy = world.Instantiate(dog, {3.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    auto* copyFollower = copy.FindChild("Food")->GetComponent<SplineFollower>();
    copyFollower->SetPercent(1.0f);
    ExpectVec({3.0f, 0.0f, 4.0f}, copy.FindChild("Food")->transform().position());
}

}  // namespace
}  // namespace engine

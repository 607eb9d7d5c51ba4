// The query facade: overlaps and rays against scene colliders, their filters, and what they
// see of colliders that moved, switched off or went away since the last step.

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::PhysicsFilter;

// Builds a row of five colliders afresh for each fixture test and puts overlap and ray queries to
// it without running a frame, so the answers can't depend on a physics step. Overlap results are
// turned into object names and compared as whole lists, which checks order as well as membership.
// Ray results are checked against the near faces of the boxes. The last test uses a bare world
// instead, because the fixture's scene already brings a physics system with it.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c->gameObject().name());
    return out;
}

// Along x at y 0: Bone1 (trigger, tag Bone, x 0), Wall (solid, layer 3, x 2), Bone2 (trigger,
// tag Bone, x 4), Ball (solid sphere on a kinematic body, x 6), Hidden (solid, inactive, x 1).
class Queries : public ::testing::Test, protected PhysicsScene {
protected:
    // Creation order matters here: the overlap tests expect names in this order. The shapes are 1
    // m wide, so each reaches 0.5 m either side of its centre; Wall, for example, spans x 1.5 to
    // 2.5.
    void SetUp() override {
        GameObject& bone1 = Object("Bone1", {0, 0, 0});
        bone1.SetTag("Bone");
        Box(bone1, {1, 1, 1}, true);
        GameObject& wall = Object("Wall", {2, 0, 0});
        // The layer is set on the collider, not the object; the other colliders stay on layer 0.
        Box(wall, {1, 1, 1}, false).SetLayer(3);
        GameObject& bone2 = Object("Bone2", {4, 0, 0});
        bone2.SetTag("Bone");
        Box(bone2, {1, 1, 1}, true);
        GameObject& ball = Object("Ball", {6, 0, 0});
        Sphere(ball, 0.5f, false);
        Body(ball, true);
        GameObject& hidden = Object("Hidden", {1, 0, 0});
        Box(hidden, {1, 1, 1}, false);
        // Hidden spans x 0.5 to 1.5, within reach of both overlap shapes and ahead of Wall on the
        // ray, so a query that ignored the inactive state would report it.
        hidden.SetActive(false);
    }
};

TEST_F(Queries, OverlapsFindTouchingCollidersInCreationOrderThroughTheirFilters) {
    PhysicsFilter bones;
    bones.tag = "Bone";
    PhysicsFilter solids;
    solids.includeTriggers = false;
    PhysicsFilter layer3;
    layer3.layerMask = engine::LayerBit(3);
    PhysicsFilter layer0;
    layer0.layerMask = engine::LayerBit(0);
    struct Case {
        const char* reason;
        PhysicsFilter filter;
        std::vector<std::string> box;     // the box over x -1..7
        std::vector<std::string> sphere;  // the sphere at x 3, r 1.6: 1.4..4.6
    };
    const Case cases[] = {
        {"everything active, triggers too",
         {},
         {"Bone1", "Wall", "Bone2", "Ball"},
         {"Wall", "Bone2"}},
        {"by tag", bones, {"Bone1", "Bone2"}, {"Bone2"}},
        {"solids only", solids, {"Wall", "Ball"}, {"Wall"}},
        {"layer 3", layer3, {"Wall"}, {"Wall"}},
        {"layer 0, the default", layer0, {"Bone1", "Bone2", "Ball"}, {"Bone2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The second vector holds half extents: 4 around x 3 gives -1 to 7. The quaternion is w
        // first, so this is no rotation.
        EXPECT_EQ(Names(Physics::OverlapBox(world, {3, 0, 0}, {4, 0.5f, 0.5f},
                                            glm::quat(1, 0, 0, 0), c.filter)),
                  c.box);
        EXPECT_EQ(Names(Physics::OverlapSphere(world, {3, 0, 0}, 1.6f, c.filter)), c.sphere);
    }
}

TEST_F(Queries, RaysHitTheNearestAcceptedColliderWithPointNormalAndDistance) {
    // The direction has length 2 on purpose: the distance must still come out in world units, 4.5
    // from x -5 to the face at -0.5, not 2.25 multiples of the direction.
    auto hit = Physics::Raycast(world, {-5, 0, 0}, {2, 0, 0}, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name(), "Bone1");
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);
    EXPECT_EQ(hit->point, glm::vec3(-0.5f, 0, 0));
    EXPECT_EQ(hit->normal, glm::vec3(-1, 0, 0));

    PhysicsFilter solids;
    solids.includeTriggers = false;
    hit = Physics::Raycast(world, {-5, 0, 0}, {1, 0, 0}, 20.0f, solids);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->gameObject().name(), "Wall") << "the inactive Hidden is not there";
    // Wall's near face is at x 1.5, 6.5 from the origin; Hidden's would have given 5.5.
    EXPECT_FLOAT_EQ(hit->distance, 6.5f);

    // This ray ends at x -1, half a metre before Bone1.
    EXPECT_FALSE(Physics::Raycast(world, {-5, 0, 0}, {1, 0, 0}, 4.0f).has_value()) << "too short";
    EXPECT_FALSE(Physics::Raycast(world, {-5, 3, 0}, {1, 0, 0}, 20.0f).has_value()) << "above all";
}

TEST_F(Queries, SeeCollidersWhereTheirTransformsAreNowWithoutWaitingForAStep) {
    GameObject* wall = world.FindByName("Wall");
    wall->transform().SetPosition({0, 0, 10});  // no step since
    EXPECT_EQ(Names(Physics::OverlapSphere(world, {0, 0, 10}, 0.2f)),
              (std::vector<std::string>{"Wall"}));
    wall->transform().SetLocalScale(glm::vec3(4.0f));
    // At scale 4 the box reaches z 12; unscaled it would end at 10.5, short of this probe.
    EXPECT_EQ(Names(Physics::OverlapSphere(world, {0, 0, 11.9f}, 0.01f)),
              (std::vector<std::string>{"Wall"}));
    // Switched off or being destroyed: gone at once.
    wall->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapSphere(world, {0, 0, 10}, 0.2f).empty());
    world.Destroy(*world.FindByName("Bone1"));
    EXPECT_EQ(Names(Physics::OverlapBox(world, {3, 0, 0}, {4, 0.5f, 0.5f})),
              (std::vector<std::string>{"Bone2", "Ball"}));
    // The allocation-free form reuses its vector.
    std::vector<Collider*> out{nullptr, nullptr, nullptr};
    // The three null entries must be replaced, not appended to, since Names dereferences each
    // pointer it is given.
    EXPECT_EQ(Physics::OverlapSphere(world, {6, 0, 0}, 0.1f, {}, out), 1u);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Ball"}));
}

TEST(QueriesWithoutPhysics, FindNothing) {
    engine::World world;
    EXPECT_TRUE(Physics::OverlapSphere(world, {0, 0, 0}, 100.0f).empty());
    EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, {1, 0, 0}, 10.0f).has_value());
    // Checked after both queries, so it would catch either one creating the system on demand.
    EXPECT_EQ(world.GetSystem<engine::PhysicsSystem>(), nullptr) << "a query adds no physics";
}

}  // namespace
}  // namespace physics_test

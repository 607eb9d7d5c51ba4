// Scene objects: transforms under rotated and scaled parents, reparenting, and what
// reparenting does to activation.

#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "tests/support/test_world.h"

namespace engine {
namespace {

using test::Lines;
using test::TestWorld;
using Strings = std::vector<std::string>;

class ObjectTest : public TestWorld {};

struct Placement {
    glm::vec3 position;
    glm::vec3 euler;  // degrees
    // One factor for all axes: uneven scale under a rotated parent would shear, and no position,
    // rotation and scale could then reproduce the world placement.
    float scale;
};

void Place(GameObject& o, const Placement& p) {
    o.transform().SetLocalPosition(p.position);
    o.transform().SetLocalEulerAngles(p.euler);
    o.transform().SetLocalScale(glm::vec3(p.scale));
}

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    const glm::vec3 d = glm::abs(a - b);
    // Each axis is tested on its own, and a NaN fails because its comparison is false.
    if (d.x <= eps && d.y <= eps && d.z <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

/// Two rotations are the same when they turn every axis the same way (q and -q included).
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b) {
    // Comparing turned axes instead of components accepts both signs of a quaternion, and three
    // axes are enough because a rotation is linear.
    for (const glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}) {
        auto r = Near(a * axis, b * axis);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

/// Ancestor chains to put an object under, outermost first.
struct Chain {
    const char* name;
    std::vector<Placement> ancestors;
};
const std::vector<Chain>& Chains() {
    // Built once and shared by the tests. The fifth chain has scales 2 and 0.5, which cancel out
    // to 1, so there the rotations and offsets do the work.
    static const std::vector<Chain> chains = {
        {"a root object", {}},
        {"a moved parent", {{{1, 2, 3}, {0, 0, 0}, 1}}},
        {"a parent turned 90 degrees", {{{1, 2, 3}, {0, 90, 0}, 1}}},
        {"a parent scaled 2", {{{0, 0, 5}, {0, 0, 0}, 2}}},
        {"a rotated, scaled grandparent and parent",
         {{{-3, 1, 0}, {30, 45, 10}, 2}, {{1, 0, 2}, {0, -60, 20}, 0.5f}}},
        {"a parent scaled 0.25 and rolled", {{{4, -2, 1}, {0, 0, 135}, 0.25f}}},
    };
    return chains;
}

// Each ancestor is created under the one before it. The innermost is returned, or null for an
// empty chain, which makes the caller's object a root.
GameObject* BuildChain(World& world, const Chain& chain) {
    GameObject* parent = nullptr;
    for (const Placement& p : chain.ancestors) {
        parent = &world.CreateObject("ancestor", parent);
        Place(*parent, p);
    }
    return parent;
}

TEST_F(ObjectTest, WorldAndLocalPlacementRoundTripUnderRotatedAndScaledParents) {
    for (const Chain& chain : Chains()) {
        SCOPED_TRACE(chain.name);
        GameObject* parent = BuildChain(world, chain);
        GameObject& o = world.CreateObject("o", parent);
        Place(o, {{0.5f, -1, 2}, {10, 20, 30}, 1.5f});

        const glm::vec3 target(7, -3, 11);
        // The target is in world space, so the setter has to undo the ancestors. Under the parent
        // at 0, 0, 5 scaled by 2, the target 7, -3, 11 needs the local position 3.5, -1.5, 3.
        o.transform().SetPosition(target);
        EXPECT_TRUE(Near(o.transform().position(), target));
        // The object's own origin mapped to the world must agree with position(), which ties the
        // point transform to the getter.
        EXPECT_TRUE(Near(o.transform().TransformPoint(glm::vec3(0)), target));
        if (parent) {
            EXPECT_TRUE(
                Near(parent->transform().TransformPoint(o.transform().localPosition()), target))
                << "the local position is in the parent's space";
        }

        const glm::vec3 local(1, 2, -3);
        EXPECT_TRUE(
            Near(o.transform().InverseTransformPoint(o.transform().TransformPoint(local)), local));

        const glm::quat turn =
            glm::angleAxis(glm::radians(50.0f), glm::normalize(glm::vec3(1, 2, 3)));
        o.transform().SetRotation(turn);
        EXPECT_TRUE(SameRotation(o.transform().rotation(), turn));
        EXPECT_TRUE(Near(o.transform().position(), target)) << "turning does not move it";
    }
}

// Tries every chain against every chain, 36 pairs, including a chain against a second copy of
// itself.
TEST_F(ObjectTest, SetParentKeepsTheWorldPlacementUnlessAskedNotTo) {
    for (const Chain& from : Chains()) {
        for (const Chain& to : Chains()) {
            SCOPED_TRACE(std::string("from ") + from.name + " to " + to.name);
            GameObject* oldParent = BuildChain(world, from);
            GameObject* newParent = BuildChain(world, to);
            GameObject& o = world.CreateObject("o", oldParent);
            Place(o, {{0.5f, -1, 2}, {10, 20, 30}, 1.5f});
            // Read before the move, as these world values are what the default SetParent must
            // preserve by working out new local ones. Going from the parent at 1, 2, 3 to no
            // parent turns the local position 0.5, -1, 2 into 1.5, 1, 5. Going from the parent
            // scaled 2 to the one scaled 0.25 turns the local scale 1.5 into 12, as both give 3.
            const glm::vec3 position = o.transform().position();
            const glm::quat rotation = o.transform().rotation();
            const glm::vec3 scale = o.transform().lossyScale();

            o.SetParent(newParent);
            EXPECT_EQ(o.parent(), newParent);
            EXPECT_TRUE(Near(o.transform().position(), position));
            EXPECT_TRUE(SameRotation(o.transform().rotation(), rotation));
            EXPECT_TRUE(Near(o.transform().lossyScale(), scale));

            const glm::vec3 local = o.transform().localPosition();
            o.SetParent(oldParent, false);
            // Exact equality, unlike the checks above: with false the local values are left alone,
            // not recomputed, and the object may move in the world.
            EXPECT_EQ(o.transform().localPosition(), local) << "the local placement is kept";
        }
    }
    // SetParent(nullptr) makes the object a root of its scene.
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent);
    child.SetParent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_TRUE(parent.children().empty());
    // A new root is appended, so it is the last of the scene's roots.
    EXPECT_EQ(world.activeScene().roots().back().get(), &child);
}

TEST_F(ObjectTest, SetParentRefusesToMakeAnObjectItsOwnDescendant) {
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a);
    GameObject& c = world.CreateObject("c", &b);
    // Moving c out and back is allowed and restores the chain a, b, c, so the two refused calls
    // below meet a hierarchy that has already been changed.
    c.SetParent(nullptr);
    c.SetParent(&b);
    // This would close a loop, since c lies below a. The call is ignored and a stays a root, as it
    // does when given itself as parent.
    a.SetParent(&c);
    a.SetParent(&a);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(c.parent(), &b);
    // c is listed once, so leaving and returning left no stale or double entry.
    ASSERT_EQ(b.children().size(), 1u);
}

TEST_F(ObjectTest, SetParentUnderAnInactiveParentDisablesAndMovingOutEnablesAgain) {
    GameObject* hidden = nullptr;
    GameObject* mover = nullptr;
    // The objects are created inside the load callback, so their addresses are passed out through
    // the captured pointers.
    LoadNow([&](World& w) {
        hidden = &w.CreateObject("Hidden");
        hidden->SetActive(false);
        mover = &w.CreateObject("Mover");
        AddProbe(*mover);
        AddProbe(w.CreateObject("Part", mover));
    });
    // Runs the first frame so that both probes are awake and enabled before the journal is
    // cleared.
    Step();
    journal.Clear();
    mover->SetParent(hidden);
    EXPECT_FALSE(mover->activeInHierarchy());
    // Lookup by name passes over objects that are inactive through an ancestor, even though Part
    // was never switched off itself.
    EXPECT_EQ(world.FindByName("Part"), nullptr);
    mover->SetParent(nullptr);
    EXPECT_TRUE(mover->activeInHierarchy());
    // All four lines carry frame 1 because SetParent notifies at once, without waiting for a Step.
    // The moved object comes before its child in both directions.
    EXPECT_EQ(journal.lines(), (Strings{"1 Mover.OnDisable", "1 Part.OnDisable", "1 Mover.OnEnable",
                                        "1 Part.OnEnable"}))
        << Lines(journal.lines());
}

TEST(Transform, EulerAnglesApplyZThenXThenY) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 axis;
        glm::vec3 turnedTo;
        const char* why;
    };
    // The last two cases depend on the order. With 90, 90, 0, turning about x first sends forward
    // to 0, -1, 0, which lies on the y axis and stays there; turning about y first would end at 1,
    // 0, 0. With 0, 90, 90, y before z would end at 0, 0, -1 instead of 0, 1, 0.
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}, "a turn about y takes forward to the side"},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}, "a turn about x takes forward down"},
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}, "x before y: forward goes down, then stays"},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}, "z before y: the side goes up, then stays"},
    };
    World world;
    GameObject& o = world.CreateObject("o");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The same object serves all cases, since setting the angles replaces the previous
        // rotation.
        o.transform().SetLocalEulerAngles(c.euler);
        EXPECT_TRUE(Near(o.transform().rotation() * c.axis, c.turnedTo));
    }
}

}  // namespace
}  // namespace engine

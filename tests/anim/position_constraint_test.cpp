// Position constraints: chosen axes of a target's world position, applied after the
// controllers in the animation phase, and doing nothing without a live target.

#include "engine/anim/position_constraint.h"

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/core/headless.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/anim/anim_fixture.h"
#include "tests/support/engine_world.h"

namespace engine {
namespace {

using test::ExpectVec;
using test::Script;

// The dog's back half: a rig that the drag moves sideways, and the rear point, a child of the
// stretched body, that takes the rig's x.
class ConstraintTest : public ::testing::Test {
protected:
    ConstraintTest() {
        body.transform().SetLocalScale({1.0f, 1.0f, 4.0f});
        rearPoint.transform().SetLocalPosition({0.0f, 0.5f, -0.5f});  // world (0, 0.5, -2)
        rig.transform().SetPosition({2.0f, 3.0f, 7.0f});
        constraint->target = &rig;
    }

    engine::test::EngineWorld world;
    HeadlessDriver driver{world};
    GameObject& rig = world.CreateObject("BackRig");
    GameObject& body = world.CreateObject("Body");
    GameObject& rearPoint = world.CreateObject("RearPoint", &body);
    PositionConstraint* constraint = rearPoint.AddComponent<PositionConstraint>();
};

TEST_F(ConstraintTest, CopiesOnlyItsAxesPlusTheOffset) {
    struct Case {
        bool x, y, z;
        glm::vec3 offset;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {true, false, false, {0, 0, 0}, {2.0f, 0.5f, -2.0f}},  // the dog's points: x only
        {false, true, true, {0, 0, 0}, {0.0f, 3.0f, 7.0f}},
        {true, true, true, {0.5f, -1.0f, 0}, {2.5f, 2.0f, 7.0f}},
        {false, false, false, {0, 0, 0}, {0.0f, 0.5f, -2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << c.y << c.z);
        rearPoint.transform().SetLocalPosition({0.0f, 0.5f, -0.5f});
        constraint->x = c.x;
        constraint->y = c.y;
        constraint->z = c.z;
        constraint->offset = c.offset;
        driver.Step();
        ExpectVec(c.expected, rearPoint.transform().position());
    }
}

TEST_F(ConstraintTest, AppliesAfterTheControllersOfTheSameFrame) {
    constraint->y = constraint->z = false;
    // Added after the constraint, so only the phase order puts the controller first.
    auto* swing = rig.AddComponent<AnimationController>();
    swing->AddState("Swing",
                    ClipBuilder("Swing").Position("", {{0.0f, {0, 3, 7}}, {1.0f, {6, 3, 7}}}));
    auto& script = *world.CreateObject("Script").AddComponent<Script>();
    float rigX = 0.0f;
    float pointX = 0.0f;
    script.lateUpdate = [&](Script&) {
        rigX = rig.transform().position().x;
        pointX = rearPoint.transform().position().x;
    };
    driver.Step(11);
    EXPECT_NEAR(1.0f, rigX, 1e-4f);  // the rig's x this frame: 10 frames into the swing
    EXPECT_EQ(rigX, pointX);
}

TEST_F(ConstraintTest, DoesNothingWithoutALiveTargetOrWhenDisabled) {
    struct Case {
        int how;  // 0 destruction requested, 1 target deleted, 2 empty handle, 3 disabled
        const char* why;
    };
    const Case cases[] = {{0, "the target's destruction was requested this frame"},
                          {1, "the target was deleted in an earlier frame"},
                          {2, "no target"},
                          {3, "the constraint is disabled"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::test::EngineWorld w;
        HeadlessDriver d(w);
        GameObject& target = w.CreateObject("Target");
        target.transform().SetPosition({5.0f, 5.0f, 5.0f});
        GameObject& point = w.CreateObject("Point");
        point.transform().SetPosition({1.0f, 2.0f, 3.0f});
        auto* pc = point.AddComponent<PositionConstraint>();
        pc->target = &target;
        auto& script = *w.CreateObject("Script").AddComponent<Script>();
        glm::vec3 seen{0.0f};
        script.update = [&](Script&) {
            if (w.frameCount() == 2 && c.how == 0) w.Destroy(target);
        };
        script.lateUpdate = [&](Script&) { seen = point.transform().position(); };
        if (c.how == 1) {
            w.Destroy(target);
            d.Step();  // deleted in this frame's destruction phase
            point.transform().SetPosition({1.0f, 2.0f, 3.0f});
        }
        if (c.how == 2) pc->target.Reset();
        if (c.how == 3) pc->SetEnabled(false);
        if (c.how == 0) {
            d.Step();  // frame 1 still copies the live target
            ExpectVec({5.0f, 5.0f, 5.0f}, point.transform().position());
            point.transform().SetPosition({1.0f, 2.0f, 3.0f});
        }
        d.Step(2);
        ExpectVec({1.0f, 2.0f, 3.0f}, seen);
        ExpectVec({1.0f, 2.0f, 3.0f}, point.transform().position());
    }
}

}  // namespace
}  // namespace engine

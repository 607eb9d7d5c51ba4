// Resting movers: a kinematic volume that has not moved is not looked up in the grid again
// until it or a static near it changes, and two resting movers that overlap keep their pair
// without looking at each other. Whatever changes, it must hear exactly what a fresh look
// would have given: the stays of what it rests in, the entry of a static or mover that
// arrives, the exit of one that leaves, and silence for one that is disabled or removed.

#include "engine/physics/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace engine::physics {
namespace {

// Results are counted in steps, not seconds, so the expected logs depend on how often Step() runs.
constexpr float kDt = 0.02f;
// glm::quat takes w first, so 1, 0, 0, 0 is no rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// User values are how events are told apart below. Extra statics use 100 and up, so they never
// match this pair.
constexpr std::uint64_t kBall = 1;   // the resting mover
constexpr std::uint64_t kOther = 2;  // the static that changes

// One world per case. Step() appends to log only events between user values 1 and 2, so a case may
// add other colliders without changing what it expects.
struct Scene {
    PhysicsWorld world;
    BodyId body;
    ColliderId ball;
    BodyId otherBody;
    ColliderId other;
    std::vector<std::string> log;  // "<step> <kind>" of the pair (ball, other)

    // No body is set in the descriptor, which is what makes the collider a static. The caller
    // picks the user value: kOther puts it in the log, any other value keeps it out.
    ColliderId Static(glm::vec3 position, glm::vec3 size, bool trigger, std::uint64_t user) {
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, size);
        d.isTrigger = trigger;
        d.user = user;
        d.position = position;
        return world.CreateCollider(d);
    }
    /// `other` as a kinematic body's collider.
    void KinematicOther(glm::vec3 position, glm::vec3 size, bool trigger) {
        // Body and collider get the same position, so the box is centred on its body. Nothing
        // moves it afterwards except MoveOther(), so until then it is at rest.
        BodyDesc bd;
        bd.isKinematic = true;
        bd.position = position;
        otherBody = world.CreateBody(bd);
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, size);
        d.isTrigger = trigger;
        d.user = kOther;
        d.body = otherBody;
        d.position = position;
        other = world.CreateCollider(d);
    }
    // Sets the body's pose and the collider's pose to the same place, keeping the box centred on
    // the body as KinematicOther() made it. Scale stays 1, so only the position changes.
    void MoveOther(glm::vec3 position) {
        world.SetBodyPose(otherBody, position, kIdentity);
        world.SetColliderPose(other, position, kIdentity, glm::vec3(1));
    }
    // Advances the world once, then copies that step's events for the pair into log in the order
    // reported. The step number is read after the step, so the first one logs as 1.
    void Step() {
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            // Either collider may be reported first, so both orders count as the same pair.
            const bool pair = (e.firstUser == kBall && e.secondUser == kOther) ||
                              (e.firstUser == kOther && e.secondUser == kBall);
            if (!pair) continue;
            // Every kind other than the three trigger kinds is logged as "begin". No case expects
            // that word, so a solid contact reported for the pair fails the comparison.
            const char* kind = e.kind == ContactKind::TriggerEnter  ? "enter"
                               : e.kind == ContactKind::TriggerStay ? "stay"
                               : e.kind == ContactKind::TriggerExit ? "exit"
                                                                    : "begin";
            log.push_back(std::to_string(world.stepCount()) + " " + kind);
        }
    }
};

// One row of the table: setup, a single change between steps 3 and 4, and the whole log expected
// over six steps. The callbacks take the Scene as an argument because a new one is built for each
// row.
struct RestCase {
    const char* what;
    bool ballIsTrigger;
    // Before the first step (other may stay null); then three steps at rest, the change, and
    // three more steps.
    std::function<void(Scene&)> before;
    // Runs after step 3, when the ball has already rested for some steps, so its first effect can
    // only show in step 4. An empty callback checks plain resting.
    std::function<void(Scene&)> change;
    // Compared whole and in order: an extra stay, a missing exit or a repeated enter all fail.
    std::vector<std::string> expected;
};

// Prints the actual log one entry per line for the failure message; an empty log gives an empty
// string.
std::string Lines(const std::vector<std::string>& v) {
    std::ostringstream out;
    for (const std::string& s : v) out << "  " << s << "\n";
    return out.str();
}

TEST(RestingMover, HearsWhatAFreshLookWouldGive) {
    const glm::vec3 at(0, 1, 0);       // the ball's centre: a 1 m box
    // In z the ball spans -0.5 to 0.5 and this box 0.3 to 1.3, so they share 0.2 m.
    const glm::vec3 near(0, 1, 0.8f);  // overlaps the ball
    const glm::vec3 far(0, 1, 10);
    const glm::vec3 unit(1, 1, 1);
    // The logs follow a few patterns. An arrival gives enter and stay in the same step. Moving
    // apart, or losing the last trigger of the pair, gives one exit and no stay. Disabling or
    // removing gives nothing more. Changing between static and mover gives a new enter without an
    // exit.
    const RestCase cases[] = {
        {"rests in a static trigger: a stay every step",
         true,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [](Scene&) {},
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 stay", "5 stay", "6 stay"}},
        {"a static trigger created on it",
         true,
         [](Scene&) {},
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a solid static created on it",
         true,
         [](Scene&) {},
         [&](Scene& s) { s.other = s.Static(near, unit, false, kOther); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a static moved onto it",
         true,
         [&](Scene& s) { s.other = s.Static(far, unit, true, kOther); },
         [&](Scene& s) { s.world.SetColliderPose(s.other, near, kIdentity, glm::vec3(1)); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a static moved off it",
         true,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [&](Scene& s) { s.world.SetColliderPose(s.other, far, kIdentity, glm::vec3(1)); },
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 exit"}},
        {"a static far off grown onto it",
         true,
         [&](Scene& s) {
             // Spans z 2.5 to 3.5, clear of the ball, which ends at 0.5.
             s.other = s.Static({0, 1, 3}, unit, true, kOther);
         },
         [&](Scene& s) {
             // The centre stays at z 3 while the depth becomes 6, so the box now spans 0 to 6 and
             // covers the ball's front half. Only the shape changes, not the pose.
             s.world.SetBoxShape(s.other, {0, 0, 0}, {1, 1, 6});
         },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a static disabled under it ends silently",
         true,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [&](Scene& s) { s.world.SetEnabled(s.other, false); },
         {"1 enter", "1 stay", "2 stay", "3 stay"}},
        {"a static removed under it ends silently",
         true,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [&](Scene& s) { s.world.RemoveCollider(s.other); },
         {"1 enter", "1 stay", "2 stay", "3 stay"}},
        {"a disabled static enabled under it",
         true,
         [&](Scene& s) {
             // Disabled before the first step, so steps 1 to 3 must log nothing although the boxes
             // already overlap.
             s.other = s.Static(near, unit, true, kOther);
             s.world.SetEnabled(s.other, false);
         },
         [&](Scene& s) { s.world.SetEnabled(s.other, true); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a solid static under a solid ball turned into a trigger",
         false,
         [&](Scene& s) { s.other = s.Static(near, unit, false, kOther); },
         [&](Scene& s) { s.world.SetTrigger(s.other, true); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a trigger under a solid ball turned solid",
         false,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [&](Scene& s) { s.world.SetTrigger(s.other, false); },
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 exit"}},
        {"one arrival among more changes far off than are noted one by one",
         true,
         [](Scene&) {},
         [&](Scene& s) {
             // A hundred statics at x 20, spread over z 0 to 495, none near the ball. They come
             // first, so the one that matters is the 101st change since the last step and is
             // missed if only the earliest changes are kept.
             for (int i = 0; i < 100; ++i) {
                 (void)s.Static({20, 1, 5.0f * static_cast<float>(i)}, unit, true, 100 + i);
             }
             s.other = s.Static(near, unit, true, kOther);
         },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"its own box grown onto a static",
         true,
         [&](Scene& s) {
             // Spans z 1.3 to 2.3, so it starts 0.8 m away from the ball.
             s.other = s.Static({0, 1, 1.8f}, unit, true, kOther);
         },
         [](Scene& s) {
             // The ball now spans z -1.5 to 1.5 and reaches 0.2 m into the static. Here the
             // resting mover itself changes while its pose stays the same.
             s.world.SetBoxShape(s.ball, {0, 0, 0}, {1, 1, 3});
         },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"rests in several statics at once: a stay every step",
         true,
         [&](Scene& s) {
             // Six more triggers overlap the ball, at x 0 to 0.5, so `other` is the seventh it
             // rests in. Their events are left out of the log.
             for (int i = 0; i < 6; ++i) {
                 (void)s.Static({0.1f * static_cast<float>(i), 1, 0.5f}, unit, true, 100 + i);
             }
             s.other = s.Static(near, unit, true, kOther);
         },
         [](Scene&) {},
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 stay", "5 stay", "6 stay"}},
        {"rests in a resting kinematic trigger: a stay every step",
         true,
         [&](Scene& s) { s.KinematicOther(near, unit, true); },
         [](Scene&) {},
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 stay", "5 stay", "6 stay"}},
        {"a resting kinematic trigger moved onto it",
         true,
         [&](Scene& s) { s.KinematicOther(far, unit, true); },
         [&](Scene& s) { s.MoveOther(near); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a resting kinematic trigger moved off it",
         true,
         [&](Scene& s) { s.KinematicOther(near, unit, true); },
         [&](Scene& s) { s.MoveOther(far); },
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 exit"}},
        {"a solid kinematic box on a solid ball turned into a trigger",
         false,
         [&](Scene& s) { s.KinematicOther(near, unit, false); },
         [](Scene& s) { s.world.SetTrigger(s.other, true); },
         {"4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a resting kinematic trigger on it disabled ends silently",
         true,
         [&](Scene& s) { s.KinematicOther(near, unit, true); },
         [](Scene& s) { s.world.SetEnabled(s.other, false); },
         {"1 enter", "1 stay", "2 stay", "3 stay"}},
        {"a resting kinematic trigger on it removed ends silently",
         true,
         [&](Scene& s) { s.KinematicOther(near, unit, true); },
         [](Scene& s) { s.world.RemoveCollider(s.other); },
         {"1 enter", "1 stay", "2 stay", "3 stay"}},
        {"the body of a resting kinematic trigger on it removed: it stays as a static",
         true,
         [&](Scene& s) { s.KinematicOther(near, unit, true); },
         [](Scene& s) { s.world.RemoveBody(s.otherBody); },
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 enter", "4 stay", "5 stay", "6 stay"}},
        {"a static on it attached to a kinematic body: it enters again as a mover",
         true,
         [&](Scene& s) { s.other = s.Static(near, unit, true, kOther); },
         [&](Scene& s) {
             BodyDesc bd;
             bd.isKinematic = true;
             // The body is placed where the static already is, so the change of owner is the only
             // difference and the overlap is unbroken.
             bd.position = near;
             s.world.SetColliderBody(s.other, s.world.CreateBody(bd));
         },
         {"1 enter", "1 stay", "2 stay", "3 stay", "4 enter", "4 stay", "5 stay", "6 stay"}},
    };
    for (const RestCase& c : cases) {
        Scene s;
        BodyDesc bd;
        bd.isKinematic = true;
        bd.position = at;
        s.body = s.world.CreateBody(bd);
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.isTrigger = c.ballIsTrigger;
        d.user = kBall;
        d.body = s.body;
        d.position = at;
        // The ball is created before `other` in every row; the gate test below also covers the
        // opposite order.
        s.ball = s.world.CreateCollider(d);
        c.before(s);
        for (int i = 0; i < 3; ++i) s.Step();
        c.change(s);
        for (int i = 0; i < 3; ++i) s.Step();
        // The row's description and the actual log are printed on failure, since all rows share
        // this one check.
        EXPECT_EQ(s.log, c.expected) << c.what << "\n" << Lines(s.log);
    }
}

TEST(RestingMover, MovingAgainAfterRestLooksAgain) {
    // The gate is a static, or a resting mover (made before or after the ball): a moving
    // mover finds a resting one as it finds a static.
    struct GateCase {
        const char* what;
        bool mover;
        // Matters only when mover is true; the static gate is created after the ball.
        bool gateFirst;
    };
    const GateCase cases[] = {{"a static gate", false, false},
                              {"a resting kinematic gate made after the ball", true, false},
                              {"a resting kinematic gate made before the ball", true, true}};
    for (const GateCase& c : cases) {
        Scene s;
        if (c.gateFirst) s.KinematicOther({0, 0, 3}, {1, 1, 1}, true);
        BodyDesc bd;
        bd.isKinematic = true;
        s.body = s.world.CreateBody(bd);
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.isTrigger = true;
        d.user = kBall;
        d.body = s.body;
        s.ball = s.world.CreateCollider(d);
        if (!c.gateFirst && c.mover) s.KinematicOther({0, 0, 3}, {1, 1, 1}, true);
        if (!c.mover) s.other = s.Static({0, 0, 3}, {1, 1, 1}, true, kOther);
        for (int i = 0; i < 3; ++i) s.Step();
        // Pushed forward 1 m a step: it reaches the gate at z 2.5 in step 6 and leaves it
        // after; then it rests beyond it.
        for (int k = 1; k <= 6; ++k) {
            // Push k is step k + 3. At k = 2 the ball's front face is at z 2.5, level with the
            // gate's near face, and the touch already counts: step 5 enters. At k = 4 its back
            // face is at 3.5, level with the far face, so step 7 still stays. At k = 5 they are
            // apart and step 8 exits.
            const glm::vec3 p(0, 0, static_cast<float>(k));
            s.world.SetBodyPose(s.body, p, kIdentity);
            s.world.SetColliderPose(s.ball, p, kIdentity, glm::vec3(1));
            s.Step();
        }
        // The ball rests at z 6, 2 m past the gate, so steps 10 to 12 must add nothing to the log.
        for (int i = 0; i < 3; ++i) s.Step();
        EXPECT_EQ(s.log,
                  (std::vector<std::string>{"5 enter", "5 stay", "6 stay", "7 stay", "8 exit"}))
            << c.what << "\n"
            << Lines(s.log);
    }
}

}  // namespace
}  // namespace engine::physics

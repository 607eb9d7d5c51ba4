#include "engine/physics/world.h"

#include "engine/physics/collide.h"

#include "tests/support/alloc_counter.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace engine::physics {
namespace {

constexpr float kDt = 0.02f;
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Colliders are named by their user value; events are recorded as readable lines.
struct Event {
    std::uint64_t step;
    ContactKind kind;
    std::uint64_t first;
    std::uint64_t second;
    bool operator==(const Event&) const = default;
};

const char* KindName(ContactKind k) {
    switch (k) {
        case ContactKind::TriggerEnter:
            return "enter";
        case ContactKind::TriggerStay:
            return "stay";
        case ContactKind::TriggerExit:
            return "exit";
        case ContactKind::CollisionBegin:
            return "begin";
    }
    return "?";
}

std::string Describe(const std::vector<Event>& events) {
    std::ostringstream out;
    for (const Event& e : events) {
        out << "  step " << e.step << " " << KindName(e.kind) << " " << e.first << "->" << e.second
            << "\n";
    }
    return out.str();
}

struct Mover {
    BodyId body;
    ColliderId collider;
};

/// A solid floor 100 x 100 whose top is at y = 0.
void AddGround(PhysicsWorld& w) {
    ColliderDesc ground;
    ground.shape = ColliderShape::Box({0, 0, 0}, {100, 1, 100});
    ground.position = {0, -0.5f, 0};
    (void)w.CreateCollider(ground);
}

/// A unit box on a body of its own at `at`.
Mover UnitBox(PhysicsWorld& w, glm::vec3 at, bool kinematic) {
    BodyDesc bd;
    bd.isKinematic = kinematic;
    bd.position = at;
    ColliderDesc d;
    d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
    d.body = w.CreateBody(bd);
    d.position = at;
    return Mover{d.body, w.CreateCollider(d)};
}

class WorldTest : public ::testing::Test {
protected:
    PhysicsWorld world;
    std::vector<Event> log;

    ColliderId StaticBox(std::uint64_t user, glm::vec3 position, glm::vec3 size, bool trigger) {
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, size);
        d.isTrigger = trigger;
        d.user = user;
        d.position = position;
        return world.CreateCollider(d);
    }

    Mover Body(std::uint64_t user, glm::vec3 position, const ColliderShape& shape, bool kinematic,
               bool trigger, bool gravity = true) {
        BodyDesc bd;
        bd.isKinematic = kinematic;
        bd.useGravity = gravity;
        bd.position = position;
        bd.user = user;
        const BodyId body = world.CreateBody(bd);
        ColliderDesc d;
        d.shape = shape;
        d.isTrigger = trigger;
        d.user = user;
        d.body = body;
        d.position = position;
        return {body, world.CreateCollider(d)};
    }

    Mover KinematicBox(std::uint64_t user, glm::vec3 position, bool trigger = true) {
        return Body(user, position, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), true, trigger);
    }

    // What the binding does for a kinematic body each step: the owner's pose to both.
    void MoveTo(const Mover& m, glm::vec3 position) {
        world.SetBodyPose(m.body, position, kIdentity);
        world.SetColliderPose(m.collider, position, kIdentity, glm::vec3(1.0f));
    }

    void Step() {
        world.Step(kDt);
        Record();
    }

    void Record() {
        for (const ContactEvent& e : world.Events()) {
            log.push_back({world.stepCount(), e.kind, e.firstUser, e.secondUser});
        }
    }

    // Events of the pair (a, b), in either delivery order.
    std::vector<Event> PairLog(std::uint64_t a, std::uint64_t b) const {
        std::vector<Event> out;
        for (const Event& e : log) {
            if ((e.first == a && e.second == b) || (e.first == b && e.second == a)) {
                out.push_back(e);
            }
        }
        return out;
    }
};

// The events one pair should give for a contact over steps [enter, exit): enter and stay in
// the first step, a stay in each later one, the exit in step `exit`.
std::vector<Event> Contact(std::uint64_t first, std::uint64_t second, std::uint64_t enter,
                           std::uint64_t exit) {
    std::vector<Event> out;
    for (std::uint64_t step = enter; step < exit; ++step) {
        if (step == enter) out.push_back({step, ContactKind::TriggerEnter, first, second});
        out.push_back({step, ContactKind::TriggerStay, first, second});
    }
    out.push_back({exit, ContactKind::TriggerExit, first, second});
    return out;
}

// --- Triggers crossed by a moving box ----------------------------------------------------

// A 1 m kinematic box placed at z = speed·dt·k before step k, through one static trigger gate
// (3 m wide, `thickness` deep, centred at `gateZ`). Steps are predicted by hand from the
// geometry: the box overlaps while |z - gateZ| <= 0.5 + thickness / 2.
struct GateCase {
    const char* reason;
    float speed;
    float gateZ;
    float thickness;
    int enter;  // 0: no events at all
    int exit;
};

TEST_F(WorldTest, BoxThroughGateEntersStaysAndExitsInPredictedSteps) {
    const GateCase cases[] = {
        {"15 m/s through a 0.2 m gate: inside for z in [4.4, 5.6], i.e. steps 15..18", 15.0f, 5.0f,
         0.2f, 15, 19},
        {"60 m/s over a 0.1 m gate at 6.6: no step ends inside [6.05, 7.15]; the move 6.0 -> 7.2 "
         "in step 6 is swept",
         60.0f, 6.6f, 0.1f, 6, 7},
        {"60 m/s through a 2 m volume [8.5, 11.5]: inside at 9.6 and 10.8; leaving during step "
         "10 exits in step 10",
         60.0f, 10.0f, 2.0f, 8, 10},
        {"95 m/s (1.9 m per step, under the teleport limit): 9.5 -> 11.4 crosses [9.975, 11.025]",
         95.0f, 10.5f, 0.05f, 6, 7},
        {"105 m/s (2.1 m per step) is a teleport: 8.4 -> 10.5 over [9.375, 10.425] is not swept",
         105.0f, 9.9f, 0.05f, 0, 0},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.reason);
        PhysicsWorld fresh;
        world = std::move(fresh);
        log.clear();
        StaticBox(2, {0, 0, c.gateZ}, {3, 3, c.thickness}, true);
        const Mover dog = KinematicBox(1, {0, 0, 0});
        for (int k = 1; k <= 40; ++k) {
            MoveTo(dog, {0, 0, c.speed * kDt * static_cast<float>(k)});
            Step();
        }
        if (c.enter == 0) {
            EXPECT_TRUE(log.empty()) << Describe(log);
        } else {
            EXPECT_EQ(log, Contact(2, 1, c.enter, c.exit)) << Describe(log);
        }
    }
}

TEST_F(WorldTest, GatesAlongTheTrackEachReportOnce) {
    // Three gates 0.5 m deep at z = 3, 6, 9; the box is at z = 0.1 + 0.3k before step k.
    // Gate g overlaps for |z - g| <= 0.75: gate 3 for k = 8..12 (z = 2.5 .. 3.7), and so on.
    StaticBox(10, {0, 0, 3}, {3, 3, 0.5f}, true);
    StaticBox(11, {0, 0, 6}, {3, 3, 0.5f}, true);
    StaticBox(12, {0, 0, 9}, {3, 3, 0.5f}, true);
    const Mover dog = KinematicBox(1, {0, 0, 0.1f});
    for (int k = 1; k <= 40; ++k) {
        MoveTo(dog, {0, 0, 0.1f + 0.3f * static_cast<float>(k)});
        Step();
    }
    EXPECT_EQ(PairLog(1, 10), Contact(10, 1, 8, 13)) << Describe(log);
    EXPECT_EQ(PairLog(1, 11), Contact(11, 1, 18, 23)) << Describe(log);
    EXPECT_EQ(PairLog(1, 12), Contact(12, 1, 28, 33)) << Describe(log);
    EXPECT_EQ(log.size(), 3u * (2 + 5)) << Describe(log);
}

TEST_F(WorldTest, FirstStepAfterCreationOrEnableIsNotSwept) {
    StaticBox(2, {0, 0, 0}, {3, 3, 0.05f}, true);  // thin gate at z = 0
    const Mover dog = KinematicBox(1, {0, 0, -1});
    MoveTo(dog, {0, 0, 1});  // crosses the gate in the collider's very first step
    Step();
    EXPECT_TRUE(log.empty()) << Describe(log);

    world.SetEnabled(dog.collider, false);
    Step();
    world.SetEnabled(dog.collider, true);
    MoveTo(dog, {0, 0, -1});  // crosses back in the first step after enabling
    Step();
    EXPECT_TRUE(log.empty()) << Describe(log);

    MoveTo(dog, {0, 0, 1});  // the same move one step later is swept
    Step();
    EXPECT_EQ(log, (std::vector<Event>{{4, ContactKind::TriggerEnter, 2, 1},
                                       {4, ContactKind::TriggerStay, 2, 1}}))
        << Describe(log);
}

TEST_F(WorldTest, MoverAgainstMoverIsSweptOnTheirRelativeMotion) {
    // Two kinematic triggers rush at each other, 1.9 m each per step: apart by 2.0 at the
    // start of step 2 and by 1.8 (past each other) at its end, overlapping only in between.
    const Mover a = KinematicBox(1, {0, 0, -1.0f});
    const Mover b = Body(2, {0, 0, 1.0f}, ColliderShape::Box({0, 0, 0}, {1, 1, 0.1f}), true, true);
    Step();
    MoveTo(a, {0, 0, 0.9f});
    MoveTo(b, {0, 0, -0.9f});
    Step();
    MoveTo(a, {0, 0, 2.5f});
    MoveTo(b, {0, 0, -2.5f});
    Step();
    EXPECT_EQ(log, Contact(1, 2, 2, 3)) << Describe(log);
}

// --- Which pairs report, and who is first -------------------------------------------------

enum class Role {
    StaticSolid,
    StaticTrigger,
    KinematicSolid,
    KinematicTrigger,
    DynamicSolid,
    DynamicTrigger
};

struct PairCase {
    const char* reason;
    Role a;  // created first (user 1)
    Role b;  // created second (user 2)
    std::vector<ContactKind> kinds;
    std::uint64_t first;  // who is delivered first (0 when nothing is reported)
};

TEST_F(WorldTest, WhichPairsReport) {
    using K = ContactKind;
    const PairCase cases[] = {
        {"two static colliders never report", Role::StaticTrigger, Role::StaticSolid, {}, 0},
        {"two static triggers never report", Role::StaticTrigger, Role::StaticTrigger, {}, 0},
        {"kinematic solid against static solid: nothing",
         Role::KinematicSolid,
         Role::StaticSolid,
         {},
         0},
        {"two kinematic solids: nothing", Role::KinematicSolid, Role::KinematicSolid, {}, 0},
        {"a body entering a static trigger; the trigger is first",
         Role::KinematicSolid,
         Role::StaticTrigger,
         {K::TriggerEnter, K::TriggerStay},
         2},
        {"a kinematic trigger over a static solid",
         Role::StaticSolid,
         Role::KinematicTrigger,
         {K::TriggerEnter, K::TriggerStay},
         2},
        {"two triggers: the older is first",
         Role::KinematicTrigger,
         Role::KinematicTrigger,
         {K::TriggerEnter, K::TriggerStay},
         1},
        {"a dynamic solid in a static trigger",
         Role::StaticTrigger,
         Role::DynamicSolid,
         {K::TriggerEnter, K::TriggerStay},
         1},
        {"a dynamic trigger over a static solid",
         Role::StaticSolid,
         Role::DynamicTrigger,
         {K::TriggerEnter, K::TriggerStay},
         2},
        {"dynamic solid against static solid: collision; the older is first",
         Role::DynamicSolid,
         Role::StaticSolid,
         {K::CollisionBegin},
         1},
        {"static solid against dynamic solid: the older is first",
         Role::StaticSolid,
         Role::DynamicSolid,
         {K::CollisionBegin},
         1},
        {"dynamic solid against kinematic solid",
         Role::KinematicSolid,
         Role::DynamicSolid,
         {K::CollisionBegin},
         1},
        {"two dynamic solids", Role::DynamicSolid, Role::DynamicSolid, {K::CollisionBegin}, 1},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.reason);
        PhysicsWorld fresh;
        world = std::move(fresh);
        log.clear();
        std::uint64_t user = 1;
        for (const Role role : {c.a, c.b}) {
            const glm::vec3 at(0.0f, 0.0f, user == 1 ? 0.0f : 0.6f);  // boxes overlap by 0.4 m
            const auto box = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
            switch (role) {
                case Role::StaticSolid:
                    StaticBox(user, at, {1, 1, 1}, false);
                    break;
                case Role::StaticTrigger:
                    StaticBox(user, at, {1, 1, 1}, true);
                    break;
                case Role::KinematicSolid:
                    Body(user, at, box, true, false);
                    break;
                case Role::KinematicTrigger:
                    Body(user, at, box, true, true);
                    break;
                case Role::DynamicSolid:
                    Body(user, at, box, false, false, false);
                    break;
                case Role::DynamicTrigger:
                    Body(user, at, box, false, true, false);
                    break;
            }
            ++user;
        }
        Step();
        ASSERT_EQ(log.size(), c.kinds.size()) << Describe(log);
        for (std::size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].kind, c.kinds[i]) << Describe(log);
            EXPECT_EQ(log[i].first, c.first) << Describe(log);
        }
    }
}

TEST_F(WorldTest, CollidersOfOneBodyNeverPair) {
    BodyDesc bd;
    bd.isKinematic = true;
    const BodyId body = world.CreateBody(bd);
    ColliderDesc solid;
    solid.body = body;
    solid.user = 1;
    ColliderDesc trigger = solid;
    trigger.isTrigger = true;
    trigger.user = 2;
    (void)world.CreateCollider(solid);
    (void)world.CreateCollider(trigger);
    Step();
    EXPECT_TRUE(log.empty()) << Describe(log);
}

// --- Delivery order ----------------------------------------------------------------------

TEST_F(WorldTest, PairsAreDeliveredInTheOrderTheyBeganThenByTriggerAge) {
    // Created in this order: trigger 20 (at z = 3), trigger 21 (z = 2), trigger 22 (z = 2),
    // so 21 and 22 are entered in the same step and 20 later.
    StaticBox(20, {0, 0, 3.0f}, {3, 3, 0.4f}, true);
    StaticBox(22, {0, 0, 2.0f}, {3, 3, 0.4f}, true);  // older than 21, though larger name
    StaticBox(21, {0, 0, 2.0f}, {3, 3, 0.4f}, true);
    const Mover dog = KinematicBox(1, {0, 0, 0});
    for (int k = 1; k <= 8; ++k) {
        MoveTo(dog, {0, 0, 0.35f * static_cast<float>(k)});
        Step();
    }
    // z = 0.35k: gates at 2 overlap for z in [1.3, 2.7] -> k = 4..7; the gate at 3 for
    // z in [2.3, 3.7] -> k = 7..8 (still inside at the end).
    using K = ContactKind;
    const std::vector<Event> expected = {
        {4, K::TriggerEnter, 22, 1}, {4, K::TriggerStay, 22, 1},  {4, K::TriggerEnter, 21, 1},
        {4, K::TriggerStay, 21, 1},  {5, K::TriggerStay, 22, 1},  {5, K::TriggerStay, 21, 1},
        {6, K::TriggerStay, 22, 1},  {6, K::TriggerStay, 21, 1},  {7, K::TriggerStay, 22, 1},
        {7, K::TriggerStay, 21, 1},  {7, K::TriggerEnter, 20, 1}, {7, K::TriggerStay, 20, 1},
        {8, K::TriggerExit, 22, 1},  {8, K::TriggerExit, 21, 1},  {8, K::TriggerStay, 20, 1},
    };
    EXPECT_EQ(log, expected) << Describe(log);
}

// --- Lifetimes during dispatch -----------------------------------------------------------

// The binding's dispatch loop: an event is delivered only if both sides are still current
// when its turn comes; once begun it reaches both sides, whatever the first side's handler
// does.
template <class Handler>
void Dispatch(PhysicsWorld& world, Handler&& handler) {
    for (const ContactEvent& e : world.Events()) {
        if (!world.IsCurrent(e.first, e.firstEpoch) || !world.IsCurrent(e.second, e.secondEpoch)) {
            continue;
        }
        handler(e, e.firstUser, e.secondUser);
        handler(e, e.secondUser, e.firstUser);
    }
}

struct Heard {
    ContactKind kind;
    std::uint64_t self;
    std::uint64_t other;
    bool operator==(const Heard&) const = default;
};

TEST_F(WorldTest, DisableInsideEndsSilentlyAndEnableInsideEntersAgain) {
    const ColliderId volume = StaticBox(2, {0, 0, 0}, {4, 4, 4}, true);
    const Mover dog = KinematicBox(1, {0, 0, 0});
    Step();  // 1: enter, stay
    world.SetEnabled(volume, false);
    Step();  // 2: nothing: no exit for a disabled collider
    Step();  // 3: nothing
    world.SetEnabled(volume, true);
    Step();  // 4: a new entry
    world.SetEnabled(dog.collider, false);
    world.SetEnabled(dog.collider, true);  // off and on between steps: still a new entry
    Step();                                // 5
    world.RemoveBody(dog.body);            // the collider stays, static: its trigger pair is gone
    Step();                                // 6
    using K = ContactKind;
    const std::vector<Event> expected = {
        {1, K::TriggerEnter, 2, 1}, {1, K::TriggerStay, 2, 1},  {4, K::TriggerEnter, 2, 1},
        {4, K::TriggerStay, 2, 1},  {5, K::TriggerEnter, 2, 1}, {5, K::TriggerStay, 2, 1},
    };
    EXPECT_EQ(log, expected) << Describe(log);
    EXPECT_TRUE(world.IsValid(dog.collider));
    EXPECT_TRUE(world.GetColliderBody(dog.collider).IsNull());
}

TEST_F(WorldTest, ColliderRemovedDuringDispatchDropsItsLaterEvents) {
    // The dog enters two bones in one step; the first bone's handler destroys the second.
    const ColliderId boneA = StaticBox(10, {0, 0, 2}, {1, 1, 0.4f}, true);
    const ColliderId boneB = StaticBox(11, {0.2f, 0, 2}, {1, 1, 0.4f}, true);
    const Mover dog = KinematicBox(1, {0, 0, 0});
    Step();
    MoveTo(dog, {0, 0, 1.5f});
    world.Step(kDt);
    ASSERT_EQ(world.Events().size(), 4u);  // enter+stay for each bone

    std::vector<Heard> heard;
    Dispatch(world, [&](const ContactEvent& e, std::uint64_t self, std::uint64_t other) {
        heard.push_back({e.kind, self, other});
        if (e.kind == ContactKind::TriggerEnter && self == 10) {
            world.RemoveCollider(boneB);
            // A new collider may take the freed slot; the stale events must still not match.
            ColliderDesc d;
            d.user = 99;
            (void)world.CreateCollider(d);
        }
    });
    using K = ContactKind;
    const std::vector<Heard> expected = {
        {K::TriggerEnter, 10, 1},
        {K::TriggerEnter, 1, 10},  // begun: reaches both sides
        {K::TriggerStay, 10, 1},
        {K::TriggerStay, 1, 10},
    };
    EXPECT_EQ(heard, expected);
    EXPECT_FALSE(world.IsValid(boneB));

    // Next step: bone A stays, bone B is simply gone (no exit for it).
    world.Step(kDt);
    ASSERT_EQ(world.Events().size(), 1u);
    EXPECT_EQ(world.Events()[0].kind, ContactKind::TriggerStay);
    EXPECT_EQ(world.Events()[0].first, boneA);
}

TEST_F(WorldTest, DisabledAndReenabledDuringDispatchDropsLaterEventsButBegunOnesFinish) {
    // A hand switches its own collider off in its exit: the dog must still hear that exit.
    // Another volume toggled off and on in the same dispatch loses its pending events.
    const ColliderId hand = StaticBox(30, {0, 0, 0}, {2, 2, 2}, true);
    const ColliderId other = StaticBox(31, {0, 0, 5}, {2, 2, 2}, true);
    const Mover dog = KinematicBox(1, {0, 0, 0});
    Step();
    MoveTo(dog, {0, 0, 4.6f});  // a snap: leaves the hand, lands in the other volume
    world.Step(kDt);
    std::vector<Heard> heard;
    Dispatch(world, [&](const ContactEvent& e, std::uint64_t self, std::uint64_t) {
        heard.push_back({e.kind, self, 0});
        if (e.kind == ContactKind::TriggerExit && self == 30) {
            world.SetEnabled(hand, false);
            world.SetEnabled(other, false);
            world.SetEnabled(other, true);
        }
    });
    const std::vector<Heard> expected = {{ContactKind::TriggerExit, 30, 0},
                                         {ContactKind::TriggerExit, 1, 0}};
    EXPECT_EQ(heard, expected);
    // The re-enabled volume is entered afresh in the next step.
    world.Step(kDt);
    ASSERT_EQ(world.Events().size(), 2u);
    EXPECT_EQ(world.Events()[0].kind, ContactKind::TriggerEnter);
    EXPECT_EQ(world.Events()[0].first, other);
}

TEST_F(WorldTest, StaleIdsAreIgnored) {
    const ColliderId c = StaticBox(1, {0, 0, 0}, {1, 1, 1}, true);
    const BodyId b = world.CreateBody({});
    world.RemoveCollider(c);
    world.RemoveBody(b);
    const ColliderId reused = StaticBox(2, {5, 0, 0}, {1, 1, 1}, true);
    const BodyId reusedBody = world.CreateBody({});
    ASSERT_EQ(reused.index, c.index);  // the slot is reused under a new generation
    EXPECT_NE(reused, c);
    EXPECT_FALSE(world.IsValid(c));
    EXPECT_FALSE(world.IsValid(b));
    // Calls through the stale ids touch nothing.
    world.SetEnabled(c, false);
    world.SetColliderPose(c, {9, 9, 9}, kIdentity, glm::vec3(1.0f));
    world.RemoveCollider(c);
    world.AddImpulse(b, {100, 0, 0});
    world.RemoveBody(b);
    EXPECT_TRUE(world.IsEnabled(reused));
    EXPECT_EQ(world.GetBounds(reused).min, glm::vec3(4.5f, -0.5f, -0.5f));
    EXPECT_EQ(world.GetUser(c), 0u);
    EXPECT_FALSE(world.IsCurrent(c, world.GetEpoch(reused)));
    world.Step(kDt);
    EXPECT_EQ(world.GetVelocity(reusedBody), glm::vec3(0.0f, -9.81f * kDt, 0.0f));
    EXPECT_TRUE(ColliderId{}.IsNull());
    EXPECT_FALSE(world.IsValid(ColliderId{}));
}

// --- Static colliders that change ----------------------------------------------------------

TEST_F(WorldTest, StaticTriggerScaledOrResizedOntoAMoverIsEntered) {
    const ColliderId ring = StaticBox(2, {0, 0, 2}, {1, 1, 1}, true);  // reaches z in [1.5, 2.5]
    const Mover dog = KinematicBox(1, {0, 0, 0});                      // z in [-0.5, 0.5]
    Step();
    world.SetColliderPose(ring, {0, 0, 2}, kIdentity, glm::vec3(3.2f));  // now [0.4, 3.6]
    Step();
    world.SetColliderPose(ring, {0, 0, 2}, kIdentity, glm::vec3(1.0f));
    Step();
    world.SetBoxShape(dog.collider, {0, 0, 0.5f}, {1, 1, 2.2f});  // the dog's box grows forward
    Step();
    EXPECT_EQ(log, (std::vector<Event>{{2, ContactKind::TriggerEnter, 2, 1},
                                       {2, ContactKind::TriggerStay, 2, 1},
                                       {3, ContactKind::TriggerExit, 2, 1},
                                       {4, ContactKind::TriggerEnter, 2, 1},
                                       {4, ContactKind::TriggerStay, 2, 1}}))
        << Describe(log);
}

// --- Switching kinds ----------------------------------------------------------------------

TEST_F(WorldTest, KnockedBallBecomesSolidAndDynamicKeepingItsImpulse) {
    // The game's ball: a kinematic trigger sphere hovering over the ground. When the dog's
    // trigger box enters it, the handler makes it solid, adds an impulse while the body is
    // still kinematic, then makes it dynamic. Both switches take effect at the next step.
    const ColliderId ground = StaticBox(5, {0, -0.5f, 0}, {100, 1, 100}, false);
    const Mover ball = Body(3, {0, 1.0f, 3.0f}, ColliderShape::Sphere({0, 0, 0}, 0.5f), true, true);
    const Mover dog = KinematicBox(1, {0, 1.0f, 0});
    int knockedAt = 0;
    for (int k = 1; k <= 200; ++k) {
        MoveTo(dog, {0, 1.0f, 0.3f * static_cast<float>(k)});
        world.Step(kDt);
        Record();
        Dispatch(world, [&](const ContactEvent& e, std::uint64_t self, std::uint64_t other) {
            if (e.kind == ContactKind::TriggerEnter && self == 3 && other == 1) {
                world.SetTrigger(ball.collider, false);
                world.AddImpulse(ball.body, {15, 0, 0});
                world.AddTorqueImpulse(ball.body, {15, 0, 0});
                world.SetKinematic(ball.body, false);
                knockedAt = k;
                // Nothing has changed yet within this step.
                EXPECT_EQ(world.GetVelocity(ball.body), glm::vec3(0.0f));
            }
        });
        if (k == knockedAt + 1 && knockedAt != 0) {
            // The first dynamic step: Δv = J/m on top of one step of gravity.
            const glm::vec3 v = world.GetVelocity(ball.body);
            EXPECT_FLOAT_EQ(v.x, 15.0f);
            EXPECT_FLOAT_EQ(v.y, -9.81f * kDt);
            EXPECT_GT(glm::length(world.GetAngularVelocity(ball.body)), 1.0f);
        }
    }
    // z = 0.3k: the dog reaches the ball (|dz| <= 1) at k = 7.
    EXPECT_EQ(knockedAt, 7);
    const std::vector<Event> dogBall = PairLog(1, 3);
    ASSERT_GE(dogBall.size(), 3u) << Describe(log);
    // Still a trigger pair (the dog's box is a trigger): it goes on until the ball is away.
    EXPECT_EQ(dogBall.front(), (Event{7, ContactKind::TriggerEnter, 3, 1}));
    EXPECT_EQ(dogBall.back().kind, ContactKind::TriggerExit) << Describe(log);
    // Once solid and dynamic, the ball lands on the ground: one collision, ground first.
    const std::vector<Event> landing = PairLog(3, 5);
    ASSERT_EQ(landing.size(), 1u) << Describe(log);
    EXPECT_EQ(landing[0].kind, ContactKind::CollisionBegin);
    EXPECT_EQ(landing[0].first, 5u);
    EXPECT_GT(world.GetBodyPose(ball.body).position.x, 3.0f);
    (void)ground;
}

TEST_F(WorldTest, ImpulseOnAKinematicBodyWaitsUntilItIsDynamic) {
    const Mover ball = Body(3, {0, 5, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), true, false);
    world.AddImpulse(ball.body, {2, 0, 0});
    for (int i = 0; i < 5; ++i) world.Step(kDt);
    EXPECT_EQ(world.GetBodyPose(ball.body).position, glm::vec3(0, 5, 0));
    world.SetKinematic(ball.body, false);
    world.SetUseGravity(ball.body, false);
    world.Step(kDt);
    EXPECT_FLOAT_EQ(world.GetVelocity(ball.body).x, 2.0f);  // mass 1
    EXPECT_FLOAT_EQ(world.GetBodyPose(ball.body).position.x, 2.0f * kDt);
}

TEST_F(WorldTest, TriggerTurnedSolidExitsAndCollidesInTheSameStep) {
    const ColliderId volume = StaticBox(2, {0, 0, 0}, {1, 1, 1}, true);
    const Mover ball =
        Body(3, {0, 0.9f, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false, false);
    Step();
    Step();
    world.SetTrigger(volume, false);
    Step();
    using K = ContactKind;
    EXPECT_EQ(log, (std::vector<Event>{{1, K::TriggerEnter, 2, 3},
                                       {1, K::TriggerStay, 2, 3},
                                       {2, K::TriggerStay, 2, 3},
                                       {3, K::TriggerExit, 2, 3},
                                       {3, K::CollisionBegin, 2, 3}}))
        << Describe(log);
    // The solid box now pushes the ball out upwards (to within the solver's slop).
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_GT(world.GetBodyPose(ball.body).position.y, 0.97f);
}

// --- Solid collisions and dynamics --------------------------------------------------------

TEST_F(WorldTest, KinematicBoxPushingADynamicBodyBeginsOnce) {
    // The dog's solid box (1 m, created first) drives at 5 m/s into a floating sphere
    // (r = 0.5, its back at z = 2.54). The box is at z = 0.1k: in step 20 its front (2.5) is
    // 0.04 short, beyond the contact offset; in step 21 (front at 2.6) it is 0.06 into the
    // ball: the collision begins there, with its point midway, at 2.57, and never again while
    // the box keeps pushing.
    const Mover dog = KinematicBox(1, {0, 0, 0}, false);
    const Mover ball =
        Body(2, {0, 0, 3.04f}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false, false);
    std::vector<ContactEvent> begins;
    for (int k = 1; k <= 60; ++k) {
        MoveTo(dog, {0, 0, 0.1f * static_cast<float>(k)});
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            begins.push_back(e);
            EXPECT_EQ(world.stepCount(), 21u);
        }
    }
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].kind, ContactKind::CollisionBegin);
    EXPECT_EQ(begins[0].first, dog.collider);
    EXPECT_EQ(begins[0].second, ball.collider);
    EXPECT_NEAR(begins[0].normal.z, 1.0f, 1e-5f);  // from the box into the ball
    EXPECT_NEAR(begins[0].point.z, 2.57f, 1e-3f);
    // Pushed along at the box's speed, just ahead of it, never through it.
    EXPECT_NEAR(world.GetVelocity(ball.body).z, 5.0f, 0.05f);
    const float gap = world.GetBodyPose(ball.body).position.z - 0.5f - (6.0f + 0.5f);
    EXPECT_GT(gap, -0.02f);
    EXPECT_LT(gap, 0.05f);
}

TEST_F(WorldTest, SphereKnockedWithImpulseAndTorqueRollsLandsAndSleeps) {
    StaticBox(5, {0, -0.5f, 0}, {400, 1, 400}, false);
    BodyDesc bd;
    bd.position = {0, 2, 0};
    bd.linearDamping = 1.0f;
    bd.angularDamping = 1.0f;
    const BodyId ball = world.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
    cd.body = ball;
    cd.position = bd.position;
    (void)world.CreateCollider(cd);
    world.AddImpulse(ball, {15, 0, 0});
    world.AddTorqueImpulse(ball, {15, 0, 0});

    int landed = 0;
    int rolling = 0;
    int slept = 0;
    for (int k = 1; k <= 1500 && slept == 0; ++k) {
        Step();
        const BodyPose pose = world.GetBodyPose(ball);
        EXPECT_GT(pose.position.y, 0.5f - 0.02f) << "sank into the ground at step " << k;
        if (landed == 0 && !log.empty()) landed = k;
        // Rolling: the contact point is at rest (v + ω × r = 0 for r = (0, -0.5, 0)).
        const glm::vec3 v = world.GetVelocity(ball);
        const glm::vec3 slip =
            v + glm::cross(world.GetAngularVelocity(ball), glm::vec3(0, -0.5f, 0));
        if (landed != 0 && glm::length(v) > 1.0f && glm::length(slip) < 0.05f) ++rolling;
        if (world.IsSleeping(ball)) slept = k;
    }
    ASSERT_GT(landed, 0);
    EXPECT_EQ(log.size(), 1u) << "one landing, no bouncing contact\n" << Describe(log);
    EXPECT_GT(rolling, 50) << "it rolls rather than slides";
    ASSERT_GT(slept, 0) << "never fell asleep";
    const BodyPose rest = world.GetBodyPose(ball);
    EXPECT_GT(rest.position.x, 5.0f) << "the impulse sent it along +x";
    EXPECT_NEAR(rest.position.y, 0.5f, 0.01f);
    // Asleep means still: nothing moves however long it waits.
    for (int k = 0; k < 100; ++k) Step();
    EXPECT_TRUE(world.IsSleeping(ball));
    EXPECT_EQ(world.GetBodyPose(ball).position, rest.position);
    EXPECT_EQ(world.GetBodyPose(ball).rotation, rest.rotation);
}

TEST_F(WorldTest, BouncingBallBeginsAtEveryLandingAndStopsBelowTheBounceThreshold) {
    const ColliderId ground = StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    world.SetMaterial(ground, 0.6f, 0.8f);
    const Mover ball = Body(1, {0, 2.5f, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false);
    world.SetMaterial(ball.collider, 0.6f, 0.8f);
    float peak = 0.0f;
    std::vector<float> peaks;
    int slept = 0;
    for (int k = 1; k <= 600 && slept == 0; ++k) {
        Step();
        const float bottom = world.GetBodyPose(ball.body).position.y - 0.5f;
        EXPECT_GT(bottom, -0.02f) << "sank at step " << k;
        if (world.GetVelocity(ball.body).y > 0.0f) {
            peak = std::max(peak, bottom);
        } else if (peak > 0.0f) {
            peaks.push_back(peak);
            peak = 0.0f;
        }
        if (world.IsSleeping(ball.body)) slept = k;
    }
    ASSERT_GE(peaks.size(), 4u);
    // Each rebound reaches about e² = 0.64 of the height it fell from (2 m at first).
    EXPECT_NEAR(peaks[0], 0.64f * 2.0f, 0.1f);
    // (While the fall is long enough for 0.02 s steps to resolve it.)
    for (std::size_t i = 1; i < peaks.size() && peaks[i - 1] > 0.3f; ++i) {
        EXPECT_NEAR(peaks[i] / peaks[i - 1], 0.64f, 0.08f) << "rebound " << i;
    }
    // One collision per landing: every rebound, plus the last landing too slow to bounce.
    EXPECT_EQ(log.size(), peaks.size() + 1) << Describe(log);
    for (const Event& e : log) EXPECT_EQ(e.kind, ContactKind::CollisionBegin);
    EXPECT_GT(slept, 0);
}

TEST_F(WorldTest, BodyTeleportedOffTheGroundAndBackBeginsAgain) {
    StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    const Mover box = Body(1, {0, 0.5f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    Step();  // resting on the ground: begins
    world.SetBodyPose(box.body, {0, 10, 0}, kIdentity);
    Step();  // far from the ground: the contact is over
    world.SetBodyPose(box.body, {0, 0.5f, 0}, kIdentity);
    world.SetVelocity(box.body, {0, 0, 0});
    Step();  // back on it: a new contact
    using K = ContactKind;
    EXPECT_EQ(log, (std::vector<Event>{{1, K::CollisionBegin, 5, 1}, {3, K::CollisionBegin, 5, 1}}))
        << Describe(log);
}

TEST_F(WorldTest, DroppedBoxSettlesFlatWithoutJitterAndSleeps) {
    StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    const Mover box = Body(1, {0, 1.5f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    std::vector<float> heights;
    int slept = 0;
    for (int k = 1; k <= 500 && slept == 0; ++k) {
        world.Step(kDt);
        heights.push_back(world.GetBodyPose(box.body).position.y);
        if (world.IsSleeping(box.body)) slept = k;
    }
    ASSERT_GT(slept, 0);
    EXPECT_LT(slept, 150) << "took too long to settle";
    // The last 20 steps before sleeping: still to within a tenth of a millimetre.
    ASSERT_GT(heights.size(), 20u);
    const auto tail = std::vector<float>(heights.end() - 20, heights.end());
    const auto [lo, hi] = std::minmax_element(tail.begin(), tail.end());
    EXPECT_LT(*hi - *lo, 1e-4f);
    const BodyPose pose = world.GetBodyPose(box.body);
    EXPECT_NEAR(pose.position.y, 0.5f, 0.01f);
    EXPECT_NEAR(std::fabs(pose.rotation.w), 1.0f, 1e-4f);
}

TEST_F(WorldTest, BoxDroppedOnItsEdgeTipsOverAndRests) {
    StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    BodyDesc bd;
    bd.position = {0, 1.5f, 0};
    bd.rotation = glm::angleAxis(0.6f, glm::vec3(0, 0, 1));
    const BodyId body = world.CreateBody(bd);
    ColliderDesc cd;
    cd.body = body;
    cd.position = bd.position;
    cd.rotation = bd.rotation;
    (void)world.CreateCollider(cd);
    for (int k = 0; k < 600 && !world.IsSleeping(body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(body));
    const BodyPose pose = world.GetBodyPose(body);
    EXPECT_NEAR(pose.position.y, 0.5f, 0.01f);
    // Resting on a face: its up axis is one of the box's axes.
    const glm::vec3 up = glm::conjugate(pose.rotation) * glm::vec3(0, 1, 0);
    EXPECT_NEAR(std::max({std::fabs(up.x), std::fabs(up.y), std::fabs(up.z)}), 1.0f, 1e-3f);
}

TEST_F(WorldTest, DynamicBodiesPushEachOtherApart) {
    const Mover a = Body(1, {0, 0, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false, false);
    const Mover b =
        Body(2, {0.3f, 0.1f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false, false);
    for (int k = 0; k < 50; ++k) world.Step(kDt);
    Manifold m;
    if (Collide(world.GetWorldShape(a.collider), world.GetWorldShape(b.collider), 0.0f, m)) {
        for (int i = 0; i < m.count; ++i) EXPECT_GT(m.points[i].separation, -0.01f);
    }
    // Pushed apart, not launched: equal masses, opposite momenta.
    const glm::vec3 momentum = world.GetVelocity(a.body) + world.GetVelocity(b.body);
    EXPECT_LT(glm::length(momentum), 1e-3f);
    EXPECT_LT(glm::length(world.GetVelocity(a.body)), 2.0f);
}

TEST_F(WorldTest, FastBallDoesNotPassThroughAThinWall) {
    StaticBox(5, {0, 0, 5}, {10, 10, 0.1f}, false);
    const Mover ball =
        Body(1, {0, 0, 0}, ColliderShape::Sphere({0, 0, 0}, 0.25f), false, false, false);
    world.SetVelocity(ball.body, {0, 0, 80});  // 1.6 m per step
    for (int k = 0; k < 20; ++k) Step();
    EXPECT_LT(world.GetBodyPose(ball.body).position.z, 5.0f);
    EXPECT_EQ(log.size(), 1u) << Describe(log);
}

TEST_F(WorldTest, ColliderOffsetOnABodyFollowsItAndSetsItsCentreOfMass) {
    // A body whose only collider sits 1 m to its side: the centre of mass is there, so a
    // central impulse moves it without spin, and the collider moves with the body.
    BodyDesc bd;
    bd.useGravity = false;
    const BodyId body = world.CreateBody(bd);
    ColliderDesc cd;
    cd.body = body;
    cd.shape = ColliderShape::Sphere({1, 0, 0}, 0.5f);
    const ColliderId collider = world.CreateCollider(cd);
    world.AddImpulse(body, {0, 0, 3});
    for (int k = 0; k < 10; ++k) world.Step(kDt);
    EXPECT_LT(glm::length(world.GetAngularVelocity(body)), 1e-6f);
    EXPECT_NEAR(world.GetBodyPose(body).position.z, 0.6f, 1e-4f);
    EXPECT_NEAR(world.GetWorldShape(collider).center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.GetWorldShape(collider).center.z, 0.6f, 1e-4f);
}

TEST_F(WorldTest, SleepingBodyWakesWhenItsGroundGoes) {
    const ColliderId ground = StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    const Mover box = Body(1, {0, 0.5f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    for (int k = 0; k < 100 && !world.IsSleeping(box.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box.body));
    world.SetEnabled(ground, false);
    for (int k = 0; k < 30; ++k) world.Step(kDt);
    EXPECT_LT(world.GetBodyPose(box.body).position.y, 0.0f);
}

TEST_F(WorldTest, SleepingBodyWakesWhenAStaticIsMovedIntoIt) {
    StaticBox(5, {0, -0.5f, 0}, {20, 1, 20}, false);
    const ColliderId wall = StaticBox(6, {3, 0.5f, 0}, {1, 1, 1}, false);
    const Mover box = Body(1, {0, 0.5f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    for (int k = 0; k < 100 && !world.IsSleeping(box.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box.body));
    world.SetColliderPose(wall, {0.8f, 0.5f, 0}, kIdentity, glm::vec3(1.0f));
    for (int k = 0; k < 30; ++k) world.Step(kDt);
    EXPECT_LT(world.GetBodyPose(box.body).position.x, -0.15f);  // pushed out of the wall
}

// --- Only what is active costs a step -----------------------------------------------------
// A step looks at the awake bodies, the bodies something was done to, the kinematic bodies
// that moved and the movers that moved or changed; everything else is taken to be as it was.
// These are the places where that bookkeeping could miss something.

TEST_F(WorldTest, KinematicVelocityFollowsEachMoveAndIsZeroAgainOnceItStops) {
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 velocity;  // in the step of the move
        glm::vec3 spin;
    };
    const Case cases[] = {
        {"moved 0.1 m", {0, 0.5f, 0.1f}, kIdentity, {0, 0, 5}, {0, 0, 0}},
        {"turned 0.1 rad",
         {0, 0.5f, 0},
         glm::angleAxis(0.1f, glm::vec3(0, 1, 0)),
         {0, 0, 0},
         {0, 5, 0}},
        {"teleported 5 m", {0, 0.5f, 5}, kIdentity, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        BodyDesc bd;
        bd.isKinematic = true;
        bd.position = {0, 0.5f, 0};
        const BodyId body = w.CreateBody(bd);
        for (int i = 0; i < 50; ++i) w.Step(kDt);  // long at rest
        w.SetBodyPose(body, c.position, c.rotation);
        w.Step(kDt);
        const glm::vec3 v = w.GetVelocity(body);
        const glm::vec3 spin = w.GetAngularVelocity(body);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[i], c.velocity[i], 1e-3f);
            EXPECT_NEAR(spin[i], c.spin[i], 1e-3f);
        }
        w.Step(kDt);
        EXPECT_EQ(w.GetVelocity(body), glm::vec3(0.0f));
        EXPECT_EQ(w.GetAngularVelocity(body), glm::vec3(0.0f));
    }
}

TEST_F(WorldTest, SleepingBodyWakesOnlyWhenSomethingNearItMovesOrChanges) {
    // A 1 m box asleep on the ground at the origin; beside it a wall (touching it), a
    // disabled static, a kinematic box resting 5 mm from it, and far off a static and a
    // kinematic box.
    struct Scene {
        PhysicsWorld w;
        BodyId box;
        ColliderId wall;
        ColliderId hidden;
        ColliderId far;
        Mover beside;
        Mover away;
    };
    auto staticBox = [](PhysicsWorld& w, glm::vec3 at, glm::vec3 size, bool enabled) {
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, size);
        d.position = at;
        d.enabled = enabled;
        return w.CreateCollider(d);
    };
    auto kinematic = [](PhysicsWorld& w, glm::vec3 at) { return UnitBox(w, at, true); };
    auto move = [](PhysicsWorld& w, const Mover& m, glm::vec3 to) {
        w.SetBodyPose(m.body, to, kIdentity);
        w.SetColliderPose(m.collider, to, kIdentity, glm::vec3(1.0f));
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        bool wakes;
    };
    const Case cases[] = {
        {"nothing", [](Scene&) {}, false},
        {"a static made on it",
         [&](Scene& s) {
             (void)staticBox(s.w, {0, 1.2f, 0}, {1, 1, 1}, true);
         },
         true},
        {"a static made far off",
         [&](Scene& s) {
             (void)staticBox(s.w, {0, 1, 40}, {1, 1, 1}, true);
         },
         false},
        {"a static beside it enabled", [](Scene& s) { s.w.SetEnabled(s.hidden, true); }, true},
        {"the wall against it removed", [](Scene& s) { s.w.RemoveCollider(s.wall); }, true},
        {"a static far off resized",
         [](Scene& s) {
             s.w.SetBoxShape(s.far, {0, 0, 0}, {2, 2, 2});
         },
         false},
        {"a static far off grown onto it",
         [](Scene& s) {
             s.w.SetBoxShape(s.far, {0, 0, 0}, {1, 1, 80});
         },
         true},
        {"the kinematic box beside it moved 1 mm away",
         [&](Scene& s) {
             move(s.w, s.beside, {-1.006f, 0.5f, 0});
         },
         true},
        {"the kinematic box far off moved",
         [&](Scene& s) {
             move(s.w, s.away, {0, 0.5f, 31});
         },
         false},
        {"an impulse",
         [](Scene& s) {
             s.w.AddImpulse(s.box, {0, 0.1f, 0});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        (void)staticBox(s.w, {0, -0.5f, 0}, {100, 1, 100}, true);
        s.wall = staticBox(s.w, {0, 0.5f, 1.0f}, {1, 1, 1}, true);
        s.hidden = staticBox(s.w, {1.005f, 0.5f, 0}, {1, 1, 1}, false);
        s.far = staticBox(s.w, {0, 0.5f, 30}, {1, 1, 1}, true);
        s.beside = kinematic(s.w, {-1.005f, 0.5f, 0});
        s.away = kinematic(s.w, {0, 0.5f, 30});
        BodyDesc bd;
        bd.position = {0, 0.5f, 0};
        s.box = s.w.CreateBody(bd);
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.body = s.box;
        d.position = bd.position;
        (void)s.w.CreateCollider(d);
        for (int k = 0; k < 200 && !s.w.IsSleeping(s.box); ++k) s.w.Step(kDt);
        ASSERT_TRUE(s.w.IsSleeping(s.box));
        for (int k = 0; k < 100; ++k) s.w.Step(kDt);  // long asleep: nothing looks at it
        ASSERT_TRUE(s.w.IsSleeping(s.box));
        c.change(s);
        s.w.Step(kDt);
        EXPECT_EQ(!s.w.IsSleeping(s.box), c.wakes);
    }
}

TEST_F(WorldTest, ABodyWokenInAStepWakesItsNeighbourInThatStepIfItsTurnIsStillToCome) {
    // A kinematic box and two sleeping boxes in a row, 5 mm apart. The kinematic box moves
    // and wakes the first box; a body just woken counts as moving, so the first box wakes the
    // second in the same step when its collider is newer than the kinematic box's (its turn
    // comes after), and not when it is older (its turn has passed).
    struct Case {
        const char* what;
        bool kinematicFirst;
        bool secondWakes;
    };
    const Case cases[] = {{"the kinematic box made first", true, true},
                          {"the first box made before the kinematic one", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        AddGround(w);
        auto box = [&w](glm::vec3 at, bool kinematic) { return UnitBox(w, at, kinematic); };
        Mover pusher;
        if (c.kinematicFirst) pusher = box({-1.005f, 0.5f, 0}, true);
        const Mover first = box({0, 0.5f, 0}, false);
        if (!c.kinematicFirst) pusher = box({-1.005f, 0.5f, 0}, true);
        const Mover second = box({1.005f, 0.5f, 0}, false);
        auto asleep = [&] { return w.IsSleeping(first.body) && w.IsSleeping(second.body); };
        for (int k = 0; k < 200 && !asleep(); ++k) w.Step(kDt);
        ASSERT_TRUE(asleep());
        w.SetBodyPose(pusher.body, {-1.005f, 0.501f, 0}, kIdentity);
        w.SetColliderPose(pusher.collider, {-1.005f, 0.501f, 0}, kIdentity, glm::vec3(1.0f));
        w.Step(kDt);
        EXPECT_FALSE(w.IsSleeping(first.body));
        EXPECT_EQ(!w.IsSleeping(second.body), c.secondWakes);
    }
}

TEST_F(WorldTest, ARollingBallMeetsWhatRestsInItsWay) {
    // A ball rolls at 3 m/s along the ground into a box that has rested there for a while: a
    // kinematic one stops it, a sleeping one wakes and is pushed on, a trigger lets it through.
    struct Case {
        const char* what;
        bool kinematic;
        bool trigger;
        ContactKind first;  // the pair's first event
    };
    const Case cases[] = {
        {"a kinematic box", true, false, ContactKind::CollisionBegin},
        {"a sleeping box", false, false, ContactKind::CollisionBegin},
        {"a kinematic trigger", true, true, ContactKind::TriggerEnter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        AddGround(w);
        BodyDesc bd;
        bd.isKinematic = c.kinematic;
        bd.position = {0, 0.5f, 3};
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {2, 1, 1});
        d.isTrigger = c.trigger;
        const BodyId box = w.CreateBody(bd);
        d.body = box;
        d.position = bd.position;
        d.user = 2;
        (void)w.CreateCollider(d);
        for (int k = 0; k < 60; ++k) w.Step(kDt);
        EXPECT_EQ(w.IsSleeping(box), !c.kinematic);
        BodyDesc ball;
        ball.position = {0, 0.5f, 0};
        ball.velocity = {0, 0, 3};
        ball.angularVelocity = {6, 0, 0};  // rolling
        d.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
        d.isTrigger = false;
        const BodyId rolling = w.CreateBody(ball);
        d.body = rolling;
        d.position = ball.position;
        d.user = 1;
        (void)w.CreateCollider(d);
        std::vector<ContactKind> heard;
        for (int k = 0; k < 100; ++k) {
            w.Step(kDt);
            for (const ContactEvent& e : w.Events()) {
                if (e.firstUser + e.secondUser == 3) heard.push_back(e.kind);
            }
        }
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.front(), c.first);
        const float ballZ = w.GetBodyPose(rolling).position.z;
        if (c.trigger) {
            EXPECT_GT(ballZ, 4.0f);  // through
        } else if (c.kinematic) {
            EXPECT_LT(ballZ, 2.0f);  // stopped at the box's face (z = 2.5)
        } else {
            EXPECT_GT(w.GetBodyPose(box).position.z, 3.05f);  // pushed on
        }
    }
}

TEST_F(WorldTest, WhatIsDoneToASleepingBodyCountsAtTheNextStep) {
    // A box asleep on frictionless ground (mass 1), then: an impulse, or a new mass before a
    // ball (mass 1, 2 m/s, no gravity) runs into it — the ball and the box then share the
    // ball's momentum by their masses.
    const ColliderId ground = StaticBox(9, {0, -0.5f, 0}, {100, 1, 100}, false);
    world.SetMaterial(ground, 0.0f, 0.0f);
    const Mover box = Body(1, {0, 0.5f, 3}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    world.SetMaterial(box.collider, 0.0f, 0.0f);
    for (int k = 0; k < 200 && !world.IsSleeping(box.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box.body));
    for (int k = 0; k < 50; ++k) world.Step(kDt);

    world.AddImpulse(box.body, {0, 2, 0});
    world.Step(kDt);
    EXPECT_NEAR(world.GetVelocity(box.body).y, 2.0f - 9.81f * kDt, 1e-4f);
    for (int k = 0; k < 300 && !world.IsSleeping(box.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box.body));
    for (int k = 0; k < 50; ++k) world.Step(kDt);

    world.SetMass(box.body, 3.0f);
    const float z = world.GetBodyPose(box.body).position.z;
    const Mover ball =
        Body(2, {0, 0.5f, z - 2.0f}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false, false);
    world.SetMaterial(ball.collider, 0.0f, 0.0f);
    world.SetVelocity(ball.body, {0, 0, 2});
    for (int k = 0; k < 40; ++k) world.Step(kDt);  // it hits in step 25
    const float ballV = world.GetVelocity(ball.body).z;
    const float boxV = world.GetVelocity(box.body).z;
    EXPECT_GT(boxV, 0.1f);
    EXPECT_NEAR(ballV + 3.0f * boxV, 2.0f, 0.05f);
}

TEST_F(WorldTest, BodiesWokenAndAsleepAgainInAnyOrderAllStayWithinReachOfAChange) {
    // Four boxes asleep in a row; some are knocked up and fall asleep again, in an order
    // that shuffles the sleeping ones. Then a static made on each in turn must wake it.
    StaticBox(9, {0, -0.5f, 0}, {100, 1, 100}, false);
    std::vector<Mover> boxes;
    for (int i = 0; i < 4; ++i) {
        boxes.push_back(Body(static_cast<std::uint64_t>(1 + i),
                             {3.0f * static_cast<float>(i), 0.5f, 0},
                             ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false));
    }
    auto settle = [this, &boxes] {
        for (int k = 0; k < 300; ++k) {
            world.Step(kDt);
            bool all = true;
            for (const Mover& m : boxes) all = all && world.IsSleeping(m.body);
            if (all) return true;
        }
        return false;
    };
    ASSERT_TRUE(settle());
    for (const int knocked : {1, 3, 0, 3}) {
        world.AddImpulse(boxes[knocked].body, {0, 1, 0});
        ASSERT_TRUE(settle()) << "after knocking box " << knocked;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 at = world.GetBodyPose(boxes[i].body).position;
        (void)StaticBox(20, at + glm::vec3(0, 1.0f, 0), {1, 1, 1}, false);
        world.Step(kDt);
        EXPECT_FALSE(world.IsSleeping(boxes[i].body));
    }
}

TEST_F(WorldTest, RestingContactsEndWhenTheirBodyOrGroundChangesAndBeginAgainAfter) {
    // A ball asleep on the ground, 5 mm from a wall (both in contact: within the contact
    // offset). Its contacts are not looked at while it rests; whatever happens to it or to
    // them, they must end and begin again as if they were looked at every step.
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld&, BodyId, ColliderId, ColliderId)> change;
        std::function<void(PhysicsWorld&, BodyId, ColliderId, ColliderId)> undo;  // a step on
        int groundBegins;
        int wallBegins;
    };
    using W = PhysicsWorld&;
    const Case cases[] = {
        {"nothing", [](W, BodyId, ColliderId, ColliderId) {},
         [](W, BodyId, ColliderId, ColliderId) {}, 1, 1},
        {"knocked straight up: it lands again, beside the wall all along",
         [](W w, BodyId b, ColliderId, ColliderId) {
             w.AddImpulse(b, {0, 3, 0});
         },
         [](W, BodyId, ColliderId, ColliderId) {}, 2, 1},
        {"teleported above both: it falls past the wall onto the ground",
         [](W w, BodyId b, ColliderId, ColliderId) {
             w.SetBodyPose(b, {0, 3, 0}, kIdentity);
         },
         [](W, BodyId, ColliderId, ColliderId) {}, 2, 2},
        {"made kinematic for a step",
         [](W w, BodyId b, ColliderId, ColliderId) { w.SetKinematic(b, true); },
         [](W w, BodyId b, ColliderId, ColliderId) { w.SetKinematic(b, false); }, 2, 2},
        {"the wall a trigger for a step",
         [](W w, BodyId, ColliderId, ColliderId wall) { w.SetTrigger(wall, true); },
         [](W w, BodyId, ColliderId, ColliderId wall) { w.SetTrigger(wall, false); }, 1, 2},
        {"the ground a trigger for a step",
         [](W w, BodyId, ColliderId ground, ColliderId) { w.SetTrigger(ground, true); },
         [](W w, BodyId, ColliderId ground, ColliderId) { w.SetTrigger(ground, false); }, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {20, 1, 20});
        d.position = {0, -0.5f, 0};
        d.user = 1;
        const ColliderId ground = w.CreateCollider(d);
        d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.position = {1.005f, 0.5f, 0};
        d.user = 2;
        const ColliderId wall = w.CreateCollider(d);
        BodyDesc bd;
        bd.position = {0, 0.5f, 0};
        const BodyId ball = w.CreateBody(bd);
        d.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
        d.body = ball;
        d.position = bd.position;
        d.user = 3;
        (void)w.CreateCollider(d);
        int begins[3] = {0, 0, 0};  // by the other side's user
        auto step = [&] {
            w.Step(kDt);
            for (const ContactEvent& e : w.Events()) {
                if (e.kind == ContactKind::CollisionBegin) ++begins[e.firstUser];
            }
        };
        for (int k = 0; k < 200 && !w.IsSleeping(ball); ++k) step();
        ASSERT_TRUE(w.IsSleeping(ball));
        for (int k = 0; k < 20; ++k) step();
        ASSERT_EQ(begins[1], 1);
        ASSERT_EQ(begins[2], 1);
        c.change(w, ball, ground, wall);
        step();
        c.undo(w, ball, ground, wall);
        for (int k = 0; k < 100; ++k) step();
        EXPECT_EQ(begins[1], c.groundBegins);
        EXPECT_EQ(begins[2], c.wallBegins);
    }
}

TEST_F(WorldTest, ADisabledColliderGoesAlongWithItsBody) {
    // A box dropped with a second, disabled part 1 m above its centre: once the box has come
    // to rest, the part is placed on it, and enabled it is a solid part of it there.
    StaticBox(9, {0, -0.5f, 0}, {100, 1, 100}, false);
    const Mover box = Body(1, {0, 2, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    ColliderDesc d;
    d.shape = ColliderShape::Sphere({0, 0, 0}, 0.25f);
    d.body = box.body;
    d.position = {0, 3, 0};
    d.enabled = false;
    d.user = 2;
    const ColliderId part = world.CreateCollider(d);
    for (int k = 0; k < 300 && !world.IsSleeping(box.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(box.body));
    world.Step(kDt);
    const BodyPose pose = world.GetBodyPose(box.body);
    const glm::vec3 expected = pose.position + pose.rotation * glm::vec3(0, 1, 0);
    EXPECT_LT(glm::length(world.GetWorldShape(part).center - expected), 1e-4f);
    world.SetEnabled(part, true);
    world.Step(kDt);
    EXPECT_LT(glm::length(world.GetWorldShape(part).center - expected), 1e-2f);
}

TEST_F(WorldTest, MovedBodiesAreTheAwakeDynamicOnesInCreationOrder) {
    StaticBox(9, {0, -0.5f, 0}, {100, 1, 100}, false);
    const Mover resting =
        Body(1, {-5, 0.5f, 0}, ColliderShape::Box({0, 0, 0}, {1, 1, 1}), false, false);
    const Mover a = Body(2, {0, 5, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false);
    const Mover kinematic = KinematicBox(3, {3, 1, 0});
    const Mover b = Body(4, {5, 5, 0}, ColliderShape::Sphere({0, 0, 0}, 0.5f), false, false);
    auto moved = [this] {
        const std::span<const BodyId> span = world.MovedBodies();
        return std::vector<BodyId>(span.begin(), span.end());
    };
    world.Step(kDt);
    EXPECT_EQ(moved(), (std::vector<BodyId>{resting.body, a.body, b.body}));
    for (int k = 0; k < 100 && !world.IsSleeping(resting.body); ++k) world.Step(kDt);
    ASSERT_TRUE(world.IsSleeping(resting.body));
    world.Step(kDt);
    EXPECT_EQ(moved(), (std::vector<BodyId>{a.body, b.body}));
    world.RemoveBody(a.body);  // left out at once
    EXPECT_EQ(moved(), (std::vector<BodyId>{b.body}));
    world.WakeUp(resting.body);  // back in its place among them
    world.Step(kDt);
    EXPECT_EQ(moved(), (std::vector<BodyId>{resting.body, b.body}));
    (void)kinematic;
}

TEST_F(WorldTest, BodiesAndCollidersRemovedOrDisabledWhileActiveLeaveNothingBehind) {
    // The same probe — a block, two balls dropped on the ground and on the block, and a
    // kinematic trigger driven through a static gate — in a fresh world and in one where, just
    // before, an awake body, a sleeping one, a kinematic one that had just moved, and the
    // colliders of a moving and of a resting mover (where the block goes) went away; the probe
    // takes their slots (the last freed is taken first). It must run bit for bit the same.
    struct Probe {
        std::vector<BodyPose> poses;
        std::vector<std::string> events;  // "<step> <kind> <first user> <second user>"
    };
    auto run = [](bool churn) {
        PhysicsWorld w;
        ColliderDesc ground;
        ground.shape = ColliderShape::Box({0, 0, 0}, {100, 1, 100});
        ground.position = {0, -0.5f, 0};
        ground.user = 1;
        (void)w.CreateCollider(ground);
        ColliderDesc gate;
        gate.shape = ColliderShape::Box({0, 0, 0}, {3, 3, 0.2f});
        gate.isTrigger = true;
        gate.position = {20, 1, 3};
        gate.user = 2;
        (void)w.CreateCollider(gate);
        auto body = [&w](glm::vec3 at, bool kinematic, bool trigger, std::uint64_t user) {
            BodyDesc bd;
            bd.isKinematic = kinematic;
            bd.position = at;
            bd.user = user;
            ColliderDesc d;
            d.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
            d.isTrigger = trigger;
            d.body = w.CreateBody(bd);
            d.position = at;
            d.user = user;
            return Mover{d.body, w.CreateCollider(d)};
        };
        auto drive = [&w](const Mover& m, glm::vec3 at) {
            w.SetBodyPose(m.body, at, kIdentity);
            w.SetColliderPose(m.collider, at, kIdentity, glm::vec3(1.0f));
        };
        std::uint64_t before = 0;
        if (churn) {
            const Mover sleeper = body({-10, 0.5f, 0}, false, false, 10);
            const Mover hand = body({5, 0.25f, 0}, true, true, 11);  // rests where the block goes
            const Mover dog = body({-30, 1, 0}, true, true, 12);     // moves every step
            const Mover kicked = body({-40, 1, 0}, true, false, 13);
            for (int k = 1; k <= 60; ++k) {
                drive(dog, {-30, 1, 0.1f * static_cast<float>(k)});
                w.Step(kDt);
            }
            EXPECT_TRUE(w.IsSleeping(sleeper.body));
            const Mover falling = body({-50, 5, 0}, false, false, 14);
            w.Step(kDt);
            drive(kicked, {-40, 1, 0.1f});
            w.Step(kDt);
            EXPECT_FALSE(w.IsSleeping(falling.body));
            w.RemoveCollider(kicked.collider);
            w.RemoveCollider(sleeper.collider);
            w.RemoveCollider(falling.collider);
            w.RemoveCollider(dog.collider);
            w.SetEnabled(hand.collider, false);
            w.RemoveCollider(hand.collider);
            w.RemoveBody(dog.body);
            w.RemoveBody(hand.body);
            w.RemoveBody(kicked.body);
            w.RemoveBody(sleeper.body);
            w.RemoveBody(falling.body);
            before = w.stepCount();
        }
        ColliderDesc block;
        block.shape = ColliderShape::Box({0, 0, 0}, {1, 0.5f, 1});
        block.position = {5, 0.25f, 0};
        block.user = 3;
        (void)w.CreateCollider(block);
        const Mover ball = body({0, 3, 0}, false, false, 20);
        const Mover second = body({5, 2, 0}, false, false, 21);
        const Mover runner = body({20, 1, 0}, true, true, 22);
        Probe probe;
        for (int k = 1; k <= 150; ++k) {
            drive(runner, {20, 1, 0.2f * static_cast<float>(k)});
            w.Step(kDt);
            probe.poses.push_back(w.GetBodyPose(ball.body));
            probe.poses.push_back(w.GetBodyPose(second.body));
            for (const ContactEvent& e : w.Events()) {
                probe.events.push_back(std::to_string(w.stepCount() - before) + " " +
                                       KindName(e.kind) + " " + std::to_string(e.firstUser) + " " +
                                       std::to_string(e.secondUser));
            }
        }
        EXPECT_TRUE(w.IsSleeping(ball.body));
        EXPECT_TRUE(w.IsSleeping(second.body));
        return probe;
    };
    const Probe fresh = run(false);
    const Probe churned = run(true);
    EXPECT_EQ(churned.events, fresh.events);
    ASSERT_EQ(churned.poses.size(), fresh.poses.size());
    for (std::size_t i = 0; i < fresh.poses.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(churned.poses[i].position, fresh.poses[i].position);
        EXPECT_EQ(churned.poses[i].rotation, fresh.poses[i].rotation);
    }
    EXPECT_GE(fresh.events.size(), 5u);  // the landings and the runner's passage
}

// --- Determinism and allocation -----------------------------------------------------------

// A busy little level: a kinematic dog through triggers, balls and boxes thrown onto the
// ground, a trigger switched solid and a collider removed on the way.
std::vector<ContactEvent> RunScene(std::vector<BodyPose>& poses) {
    PhysicsWorld w;
    ColliderDesc ground;
    ground.shape = ColliderShape::Box({0, 0, 0}, {20, 1, 200});
    ground.position = {0, -0.5f, 50};
    (void)w.CreateCollider(ground);
    std::vector<ColliderId> triggers;
    for (int i = 0; i < 40; ++i) {
        ColliderDesc t;
        t.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 0.3f});
        t.isTrigger = true;
        t.position = {static_cast<float>(i % 3 - 1), 0.5f, 2.0f + 1.5f * static_cast<float>(i)};
        t.user = 100 + static_cast<std::uint64_t>(i);
        triggers.push_back(w.CreateCollider(t));
    }
    BodyDesc dogDesc;
    dogDesc.isKinematic = true;
    const BodyId dog = w.CreateBody(dogDesc);
    ColliderDesc dogBox;
    dogBox.shape = ColliderShape::Box({0, 0, 0}, {1.2f, 1, 1});
    dogBox.body = dog;
    dogBox.isTrigger = true;
    dogBox.user = 1;
    const ColliderId dogCollider = w.CreateCollider(dogBox);
    std::vector<BodyId> loose;
    for (int i = 0; i < 8; ++i) {
        BodyDesc bd;
        bd.position = {static_cast<float>(i % 4) - 1.5f, 1.0f + 0.7f * static_cast<float>(i),
                       6.0f + static_cast<float>(i)};
        const BodyId b = w.CreateBody(bd);
        ColliderDesc cd;
        cd.shape = i % 2 == 0 ? ColliderShape::Sphere({0, 0, 0}, 0.3f)
                              : ColliderShape::Box({0, 0, 0}, {0.5f, 0.4f, 0.6f});
        cd.body = b;
        cd.position = bd.position;
        cd.user = 200 + static_cast<std::uint64_t>(i);
        (void)w.CreateCollider(cd);
        w.AddImpulse(b, {0.5f * static_cast<float>(i) - 2.0f, 1.0f, 0.3f});
        w.AddTorqueImpulse(b, {0.1f, 0.2f * static_cast<float>(i), 0.0f});
        loose.push_back(b);
    }
    std::vector<ContactEvent> events;
    for (int k = 1; k <= 300; ++k) {
        const glm::vec3 p(std::sin(0.05f * static_cast<float>(k)), 0.5f,
                          0.25f * static_cast<float>(k));
        w.SetBodyPose(dog, p, kIdentity);
        w.SetColliderPose(dogCollider, p, kIdentity, glm::vec3(1.0f));
        w.SetBoxShape(dogCollider, {0, 0, 0}, {1.2f, 1, 1.0f + 0.002f * static_cast<float>(k)});
        w.Step(kDt);
        for (const ContactEvent& e : w.Events()) {
            events.push_back(e);
            if (e.kind == ContactKind::TriggerEnter && e.firstUser == 110) {
                w.SetTrigger(e.first, false);
            }
            if (e.kind == ContactKind::TriggerEnter && e.firstUser == 120) {
                w.RemoveCollider(e.first);
            }
        }
    }
    for (const BodyId b : loose) poses.push_back(w.GetBodyPose(b));
    return events;
}

TEST(WorldDeterminism, IdenticalRunsGiveIdenticalEventsAndPoses) {
    std::vector<BodyPose> posesA;
    std::vector<BodyPose> posesB;
    const std::vector<ContactEvent> a = RunScene(posesA);
    const std::vector<ContactEvent> b = RunScene(posesB);
    ASSERT_GT(a.size(), 100u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].first, b[i].first);
        EXPECT_EQ(a[i].second, b[i].second);
        EXPECT_EQ(a[i].point, b[i].point);
        EXPECT_EQ(a[i].normal, b[i].normal);
    }
    ASSERT_EQ(posesA.size(), posesB.size());
    for (std::size_t i = 0; i < posesA.size(); ++i) {
        EXPECT_EQ(posesA[i].position, posesB[i].position);  // bit for bit
        EXPECT_EQ(posesA[i].rotation, posesB[i].rotation);
    }
}

TEST(WorldAllocation, SteadyStepsAllocateNothing) {
    PhysicsWorld w;
    ColliderDesc ground;
    ground.shape = ColliderShape::Box({0, 0, 0}, {20, 1, 1000});
    ground.position = {0, -0.5f, 450};
    (void)w.CreateCollider(ground);
    for (int i = 0; i < 600; ++i) {
        ColliderDesc t;
        t.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        t.isTrigger = true;
        const int row = i / 3;
        t.position = {static_cast<float>(i % 3 - 1) * 2.0f, 0.5f, 1.5f * static_cast<float>(row)};
        (void)w.CreateCollider(t);
    }
    BodyDesc dogDesc;
    dogDesc.isKinematic = true;
    const BodyId dog = w.CreateBody(dogDesc);
    ColliderDesc dogBox;
    dogBox.body = dog;
    const ColliderId dogCollider = w.CreateCollider(dogBox);
    BodyDesc ballDesc;
    ballDesc.position = {5, 0.5f, 0};
    const BodyId ball = w.CreateBody(ballDesc);
    ColliderDesc ballShape;
    ballShape.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
    ballShape.body = ball;
    ballShape.position = ballDesc.position;
    (void)w.CreateCollider(ballShape);
    w.SetDamping(ball, 0.0f, 0.0f);
    auto step = [&](int k) {
        const glm::vec3 p(0, 0.5f, 0.3f * static_cast<float>(k));
        w.SetBodyPose(dog, p, kIdentity);
        w.SetColliderPose(dogCollider, p, kIdentity, glm::vec3(1.0f));
        w.SetBoxShape(dogCollider, {0, 0, 0}, {1, 1, 1.0f + 0.1f * static_cast<float>(k % 3)});
        w.SetVelocity(ball, {0, 0, 15});  // rolls alongside, always in contact
        w.Step(kDt);
    };
    int k = 1;
    for (; k <= 100; ++k) step(k);
    const engine::test::CountAllocations counting;
    std::size_t events = 0;
    for (; k <= 600; ++k) {
        step(k);
        events += w.Events().size();
    }
    const std::size_t allocations = counting.count();
    EXPECT_GT(events, 500u);
    EXPECT_EQ(allocations, 0u);
}

// --- Queries ----------------------------------------------------------------------------

class WorldQueryTest : public WorldTest {
protected:
    void SetUp() override {
        ColliderDesc d;
        d.shape = ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.position = {0, 0, 0};
        d.user = 1;
        a_ = world.CreateCollider(d);
        d.position = {0, 0, 3};
        d.isTrigger = true;
        d.user = 2;
        d.layers = 2;
        b_ = world.CreateCollider(d);
        d.position = {0, 0, 1.2f};
        d.isTrigger = false;
        d.layers = 1;
        d.user = 3;
        d.shape = ColliderShape::Sphere({0, 0, 0}, 0.5f);
        BodyDesc bd;
        bd.isKinematic = true;
        bd.position = d.position;
        d.body = world.CreateBody(bd);
        c_ = world.CreateCollider(d);
        d = ColliderDesc{};
        d.shape = ColliderShape::Capsule({0, 0, 0}, 0.5f, 3.0f, 0);  // lying along x
        d.position = {0, 0, 500};
        d.user = 4;
        far_ = world.CreateCollider(d);
    }
    ColliderId a_, b_, c_, far_;
};

TEST_F(WorldQueryTest, OverlapFindsTouchingCollidersInCreationOrderThroughFilters) {
    std::vector<ColliderId> out;
    // A box reaching from z = 0.2 to 3.0 touches all three near colliders.
    EXPECT_EQ(world.OverlapBox({0, 0, 1.6f}, {0.2f, 0.2f, 1.4f}, kIdentity, {}, out), 3u);
    EXPECT_EQ(out, (std::vector<ColliderId>{a_, b_, c_}));
    QueryFilter solidsOnly;
    solidsOnly.includeTriggers = false;
    world.OverlapBox({0, 0, 1.6f}, {0.2f, 0.2f, 1.4f}, kIdentity, solidsOnly, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{a_, c_}));
    QueryFilter layer2;
    layer2.layerMask = 2;
    world.OverlapBox({0, 0, 1.6f}, {0.2f, 0.2f, 1.4f}, kIdentity, layer2, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{b_}));
    QueryFilter odd;
    odd.accept = [](void*, ColliderId, std::uint64_t user) { return user % 2 == 1; };
    world.OverlapBox({0, 0, 1.6f}, {0.2f, 0.2f, 1.4f}, kIdentity, odd, out);
    EXPECT_EQ(out, (std::vector<ColliderId>{a_, c_}));
    // A sphere in the corner region of box a: the bounds overlap, the shapes do not.
    EXPECT_EQ(world.OverlapSphere({0.9f, 0.9f, -0.9f}, 0.6f, {}, out), 0u);
    EXPECT_EQ(world.OverlapSphere({0.9f, 0.9f, -0.9f}, 0.7f, {}, out), 1u);
    // A rotated query box.
    const glm::quat turned = glm::angleAxis(0.785398f, glm::vec3(0, 1, 0));
    EXPECT_EQ(world.OverlapBox({1.15f, 0, 0}, {0.5f, 0.5f, 0.5f}, turned, {}, out), 1u);
    EXPECT_EQ(world.OverlapBox({1.25f, 0, 0}, {0.5f, 0.5f, 0.5f}, turned, {}, out), 0u);
    // Disabled colliders are not found; far ones are.
    world.SetEnabled(a_, false);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 0.1f, {}, out), 0u);
    EXPECT_EQ(world.OverlapSphere({1.55f, 0, 500}, 0.1f, {}, out), 1u);  // the capsule's cap
}

TEST_F(WorldQueryTest, RayCastReturnsTheNearestHitWithPointNormalAndDistance) {
    // Along +z from z = -5: box a's face at z = -0.5.
    std::optional<RaycastHit> hit = world.RayCast({0, 0, -5}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, a_);
    EXPECT_EQ(hit->user, 1u);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit->point.z, -0.5f, 1e-5f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-6f);
    // Filtering the box out hits the sphere on the body next.
    QueryFilter noA;
    noA.context = &a_;
    noA.accept = [](void* ctx, ColliderId id, std::uint64_t) {
        return id != *static_cast<ColliderId*>(ctx);
    };
    hit = world.RayCast({0, 0, -5}, {0, 0, 1}, 100, noA);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, c_);
    EXPECT_NEAR(hit->distance, 5.7f, 1e-4f);
    // Too short to reach anything.
    EXPECT_FALSE(world.RayCast({0, 0, -5}, {0, 0, 1}, 4.4f));
    // Back along -z from far away: the capsule's side 500 m down the track, then the trigger.
    hit = world.RayCast({0, 5, 600}, glm::normalize(glm::vec3(0, -0.05f, -1)), 1000);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, far_);
    EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-5f);
    hit = world.RayCast({0, 0, 10}, {0, 0, -1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, b_);
    EXPECT_NEAR(hit->distance, 6.5f, 1e-5f);
    // Starting inside a collider hits it at once.
    hit = world.RayCast({0, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, a_);
    EXPECT_EQ(hit->distance, 0.0f);
    EXPECT_FALSE(world.RayCast({0, 0, 0}, {0, 0, 0}, 10));
}

}  // namespace
}  // namespace engine::physics

// Our physics against Bullet on the game's own workloads.
//
// (a) The trigger lane: 10,000 static trigger boxes in three lanes along z, 1.5 m apart, and
//     one kinematic box moving through the middle lane at 15 m/s, 50 steps per second. Cost
//     per step including the enter/exit bookkeeping. Bullet in its fastest fair form: the
//     triggers alone in a btCollisionWorld (inserted shuffled: its tree degrades on sorted
//     input), queried with contactTest each step, with explicit filter groups so the
//     kinematic-against-trigger pairs report, and the overlap sets diffed into entries and
//     exits. contactTest makes its collision algorithms afresh on every call, so no stale
//     manifold points survive to delay exits; the count check below would show it if they
//     did. Before timing, both run the same 60 s and their entry and exit counts are
//     checked against the geometry.
// (b) 100 dynamic spheres and boxes dropped onto a ground box until all sleep: cost per step,
//     for information (Bullet's world settles by its own rules, so step counts differ).
// (c) Ours only: the trigger lane with an idle crowd beside it — resting kinematic volumes
//     (a level's hands and obstacles) and balls asleep on the ground, none within the mover's
//     reach. A step costs what moves, so the time per step must not grow with the crowd.

#include "engine/physics/world.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace physics = engine::physics;

constexpr int kTriggers = 10000;
constexpr int kLanes = 3;
constexpr float kSpacing = 1.5f;  // along z, within a lane
constexpr float kLaneGap = 2.0f;  // between lanes, along x
constexpr float kDt = 0.02f;
constexpr float kSpeed = 15.0f;
constexpr float kStartZ = -2.05f;  // keeps every step clear of exact touching
constexpr int kCheckSteps = 3000;  // 60 s, 900 m of track

glm::vec3 TriggerPosition(int i) {
    const int lane = i % kLanes;
    const int row = i / kLanes;
    return {static_cast<float>(lane - 1) * kLaneGap, 0.5f, static_cast<float>(row) * kSpacing};
}

float MoverZ(long step) {
    return kStartZ + kSpeed * kDt * static_cast<float>(step);
}

// The track is 5 km long; the timed loops wrap the mover back to the start, which both
// engines see as a teleport.
long WrapStep(long step) {
    return step % 16000;
}

struct Counts {
    long entries = 0;
    long exits = 0;
};

// Geometry: the 1 m mover at x = 0 overlaps a middle-lane box (1 m) while |dz| <= 1; side
// lanes are 2 m away, out of reach.
Counts ExpectedCounts(long steps) {
    Counts c;
    const int perLane = kTriggers / kLanes + 1;
    for (int j = 0; j < perLane; ++j) {
        const int index = j * kLanes + 1;
        if (index >= kTriggers) break;
        const float z = TriggerPosition(index).z;
        bool inside = false;
        for (long s = 1; s <= steps; ++s) {
            const bool now = std::fabs(MoverZ(s) - z) <= 1.0f;
            if (now && !inside) ++c.entries;
            if (!now && inside) ++c.exits;
            inside = now;
        }
    }
    return c;
}

// --- Ours -------------------------------------------------------------------------------

struct OurLane {
    physics::PhysicsWorld world;
    physics::BodyId body;
    physics::ColliderId collider;
    Counts counts;

    OurLane() {
        for (int i = 0; i < kTriggers; ++i) {
            physics::ColliderDesc d;
            d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
            d.isTrigger = true;
            d.position = TriggerPosition(i);
            d.user = static_cast<std::uint64_t>(i);
            (void)world.CreateCollider(d);
        }
        physics::BodyDesc b;
        b.isKinematic = true;
        b.position = {0, 0.5f, kStartZ};
        body = world.CreateBody(b);
        physics::ColliderDesc d;
        d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.body = body;
        d.position = b.position;
        collider = world.CreateCollider(d);
    }

    void Step(long step) {
        const glm::vec3 p(0, 0.5f, MoverZ(step));
        const glm::quat q(1, 0, 0, 0);
        world.SetBodyPose(body, p, q);
        world.SetColliderPose(collider, p, q, glm::vec3(1));
        world.Step(kDt);
        for (const physics::ContactEvent& e : world.Events()) {
            if (e.kind == physics::ContactKind::TriggerEnter) ++counts.entries;
            if (e.kind == physics::ContactKind::TriggerExit) ++counts.exits;
        }
    }
};

// --- Bullet -----------------------------------------------------------------------------

constexpr int kMoverGroup = 1 << 6;
constexpr int kTriggerGroup = 1 << 7;

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    std::vector<int>* out = nullptr;
    OverlapCollector() {
        m_collisionFilterGroup = kMoverGroup;
        m_collisionFilterMask = kTriggerGroup;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() <= 0) {
            const btCollisionObject* other = a->getCollisionObject()->getUserIndex() >= 0
                                                 ? a->getCollisionObject()
                                                 : b->getCollisionObject();
            out->push_back(other->getUserIndex());
        }
        return 0;
    }
};

struct BulletLane {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    btCollisionObject mover;
    OverlapCollector collector;
    std::vector<int> previous;
    std::vector<int> current;
    Counts counts;

    BulletLane() {
        std::vector<int> order(kTriggers);
        for (int i = 0; i < kTriggers; ++i) order[i] = i;
        std::mt19937 rng(1);
        std::shuffle(order.begin(), order.end(), rng);
        triggers.resize(kTriggers);
        for (const int i : order) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&box);
            const glm::vec3 p = TriggerPosition(i);
            o->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o->setUserIndex(i);
            world.addCollisionObject(o.get(), kTriggerGroup, kMoverGroup);
            triggers[i] = std::move(o);
        }
        mover.setCollisionShape(&box);
        mover.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        mover.setUserIndex(-1);
        collector.out = &current;
        previous.reserve(16);
        current.reserve(16);
    }

    void Step(long step) {
        mover.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, MoverZ(step))));
        current.clear();
        world.contactTest(&mover, collector);
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
        // Entries: in current, not in previous; exits: the other way round.
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < current.size() || j < previous.size()) {
            if (j == previous.size() || (i < current.size() && current[i] < previous[j])) {
                ++counts.entries;
                ++i;
            } else if (i == current.size() || previous[j] < current[i]) {
                ++counts.exits;
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        std::swap(previous, current);
    }
};

void BM_TriggerLane_Ours(benchmark::State& state) {
    OurLane lane;
    long step = 0;
    for (auto _ : state) {
        lane.Step(WrapStep(++step));
    }
    benchmark::DoNotOptimize(lane.counts.entries);
    state.counters["entries"] = static_cast<double>(lane.counts.entries);
}

void BM_TriggerLane_Bullet(benchmark::State& state) {
    BulletLane lane;
    long step = 0;
    for (auto _ : state) {
        lane.Step(WrapStep(++step));
    }
    benchmark::DoNotOptimize(lane.counts.entries);
    state.counters["entries"] = static_cast<double>(lane.counts.entries);
}

BENCHMARK(BM_TriggerLane_Ours)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TriggerLane_Bullet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// --- (b) 100 bodies dropped until they sleep ------------------------------------------------

constexpr int kBodies = 100;
// Loose game bodies carry some drag; without it a sphere on flat ground rolls on for minutes
// (there is no rolling resistance), which measures nothing but patience.
constexpr float kDamping = 0.5f;

glm::vec3 DropPosition(int i) {
    const int column = i % 10;
    const int row = i / 10;
    return {static_cast<float>(column) * 1.5f - 6.75f, 1.0f + static_cast<float>(i % 5) * 0.6f,
            static_cast<float>(row) * 1.5f - 6.75f};
}

glm::quat DropRotation(int i) {
    return glm::angleAxis(0.3f * static_cast<float>(i % 7),
                          glm::normalize(glm::vec3(1, 2, static_cast<float>(i % 3))));
}

// Runs one drop to rest; returns the steps taken and adds the time spent in Step to `seconds`.
int DropOurs(double& seconds) {
    physics::PhysicsWorld world;
    physics::ColliderDesc ground;
    ground.shape = physics::ColliderShape::Box({0, 0, 0}, {40, 1, 40});
    ground.position = {0, -0.5f, 0};
    (void)world.CreateCollider(ground);
    std::vector<physics::BodyId> bodies;
    for (int i = 0; i < kBodies; ++i) {
        physics::BodyDesc b;
        b.position = DropPosition(i);
        b.rotation = DropRotation(i);
        b.velocity = {0.3f * static_cast<float>(i % 3 - 1), 0,
                      0.2f * static_cast<float>(i % 5 - 2)};
        b.linearDamping = kDamping;
        b.angularDamping = kDamping;
        const physics::BodyId id = world.CreateBody(b);
        physics::ColliderDesc d;
        d.shape = i % 2 == 0 ? physics::ColliderShape::Sphere({0, 0, 0}, 0.4f)
                             : physics::ColliderShape::Box({0, 0, 0}, {0.7f, 0.7f, 0.7f});
        d.body = id;
        d.position = b.position;
        d.rotation = b.rotation;
        (void)world.CreateCollider(d);
        bodies.push_back(id);
    }
    int steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (; steps < 5000; ++steps) {
        world.Step(kDt);
        bool allAsleep = true;
        for (const physics::BodyId b : bodies) allAsleep = allAsleep && world.IsSleeping(b);
        if (allAsleep) {
            ++steps;
            break;
        }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return steps;
}

int DropBullet(double& seconds) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(20, 0.5f, 20));
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&ground);
    btSphereShape sphere(0.4f);
    btBoxShape cube(btVector3(0.35f, 0.35f, 0.35f));
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        btCollisionShape* shape = i % 2 == 0 ? static_cast<btCollisionShape*>(&sphere) : &cube;
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        const glm::vec3 p = DropPosition(i);
        const glm::quat q = DropRotation(i);
        states.push_back(std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z))));
        btRigidBody::btRigidBodyConstructionInfo info(1, states.back().get(), shape, inertia);
        info.m_friction = 0.6f;
        info.m_linearDamping = kDamping;
        info.m_angularDamping = kDamping;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setLinearVelocity(btVector3(0.3f * static_cast<float>(i % 3 - 1), 0,
                                                   0.2f * static_cast<float>(i % 5 - 2)));
        world.addRigidBody(bodies.back().get());
    }
    int steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (; steps < 5000; ++steps) {
        world.stepSimulation(kDt, 0);
        bool allAsleep = true;
        for (const auto& b : bodies) allAsleep = allAsleep && !b->isActive();
        if (allAsleep) {
            ++steps;
            break;
        }
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
    return steps;
}

template <int (*Drop)(double&)>
void BM_DropUntilAsleep(benchmark::State& state) {
    double seconds = 0;
    long steps = 0;
    for (auto _ : state) steps += Drop(seconds);
    state.counters["steps_per_drop"] =
        static_cast<double>(steps) / static_cast<double>(state.iterations());
    state.counters["us_per_step"] = seconds * 1e6 / static_cast<double>(steps);
}

BENCHMARK_TEMPLATE(BM_DropUntilAsleep, DropOurs)
    ->Name("BM_Drop100_Ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DropUntilAsleep, DropBullet)
    ->Name("BM_Drop100_Bullet")
    ->Unit(benchmark::kMillisecond);

// --- (c) The lane with an idle crowd -------------------------------------------------------

void BM_IdleCrowd_Ours(benchmark::State& state) {
    const int crowd = static_cast<int>(state.range(0));
    const int balls = crowd / 10;
    const float length = kSpacing * static_cast<float>(kTriggers / kLanes);
    OurLane lane;
    physics::ColliderDesc ground;
    ground.shape = physics::ColliderShape::Box({0, 0, 0}, {30, 1, length + 20});
    ground.position = {0, -0.5f, length * 0.5f};
    (void)lane.world.CreateCollider(ground);
    for (int i = 0; i < crowd; ++i) {
        physics::BodyDesc b;
        b.isKinematic = true;
        constexpr float kColumns[] = {-7.0f, -5.0f, 5.0f, 7.0f};  // 2 m or more apart along z
        b.position = {kColumns[i % 4], 1.5f,
                      length * static_cast<float>(i) / static_cast<float>(crowd)};
        physics::ColliderDesc d;
        d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
        d.isTrigger = true;
        d.body = lane.world.CreateBody(b);
        d.position = b.position;
        (void)lane.world.CreateCollider(d);
    }
    std::vector<physics::BodyId> resting;
    for (int i = 0; i < balls; ++i) {
        physics::BodyDesc b;
        b.position = {8, 0.4f, length * static_cast<float>(i) / static_cast<float>(balls)};
        physics::ColliderDesc d;
        d.shape = physics::ColliderShape::Sphere({0, 0, 0}, 0.4f);
        d.body = lane.world.CreateBody(b);
        d.position = b.position;
        (void)lane.world.CreateCollider(d);
        resting.push_back(d.body);
    }
    long step = 0;
    for (int k = 0; k < 100; ++k) lane.Step(WrapStep(++step));  // the balls fall asleep
    for (const physics::BodyId b : resting) {
        if (!lane.world.IsSleeping(b)) {
            state.SkipWithError("a ball of the crowd did not fall asleep");
            return;
        }
    }
    for (auto _ : state) {
        lane.Step(WrapStep(++step));
    }
    benchmark::DoNotOptimize(lane.counts.entries);
    state.counters["crowd"] = crowd;
    state.counters["asleep"] = balls;
}

BENCHMARK(BM_IdleCrowd_Ours)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

// Keeps each run's time per iteration, to print the lane ratio at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so piped output (the bench summary) stays plain text.
    RecordingReporter()
        : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) {
                microseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Correctness first: the same 60 s in both engines, counted against the geometry.
    const Counts expected = ExpectedCounts(kCheckSteps);
    OurLane ours;
    BulletLane bullet;
    for (long s = 1; s <= kCheckSteps; ++s) {
        ours.Step(s);
        bullet.Step(s);
    }
    std::printf(
        "trigger lane, %d steps: geometry %ld entries / %ld exits; ours %ld / %ld; Bullet %ld / "
        "%ld\n",
        kCheckSteps, expected.entries, expected.exits, ours.counts.entries, ours.counts.exits,
        bullet.counts.entries, bullet.counts.exits);
    const bool countsMatch =
        ours.counts.entries == expected.entries && ours.counts.exits == expected.exits &&
        bullet.counts.entries == expected.entries && bullet.counts.exits == expected.exits;
    if (!countsMatch) std::printf("COUNTS DO NOT MATCH THE GEOMETRY\n");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto timeOf = [&reporter](const std::string& prefix) {
        for (const auto& [name, us] : reporter.microseconds) {
            if (name.rfind(prefix, 0) == 0) return us;
        }
        return 0.0;
    };
    const double oursUs = timeOf("BM_TriggerLane_Ours");
    const double bulletUs = timeOf("BM_TriggerLane_Bullet");
    bool ratioMet = true;
    if (oursUs > 0 && bulletUs > 0) {
        const double ratio = bulletUs / oursUs;
        ratioMet = ratio >= 5.0;
        std::printf(
            "trigger lane: ours %.3f us/step, Bullet %.3f us/step: %.1fx faster (target 5x: %s)\n",
            oursUs, bulletUs, ratio, ratioMet ? "met" : "NOT MET");
    }
    return countsMatch && ratioMet ? 0 : 1;
}

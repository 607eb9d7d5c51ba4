// Our physics against Bullet on the game's own workloads.
//
// (a) The trigger lane: 10,000 static trigger boxes in three lanes along z, 1.5 m apart, and
//     one kinematic box moving through the middle lane at 15 m/s, 50 steps per second. Cost
//     per step including the enter/exit bookkeeping. Bullet in its three fair forms, each with
//     the triggers alone in its dynamic AABB tree (btDbvtBroadphase; inserted shuffled: the
//     tree degrades on sorted input) and the overlap sets diffed into entries and exits:
//     - BulletContactTest: btCollisionWorld::contactTest of the mover each step, with explicit
//       filter groups so the kinematic-against-trigger pairs report. It makes its collision
//       algorithms afresh on every call, so no stale manifold points delay exits.
//     - BulletGhost: the mover is a btPairCachingGhostObject in the tree; each step updates its
//       AABB and the broadphase's pairs, and reads the ghost's overlapping objects (AABB
//       overlaps, which for these axis-aligned boxes are the exact overlaps).
//     - BulletAabbTest: the mover is not in the tree at all; one aabbTest of its box per step.
//       The least Bullet can do, and the fastest form here.
//     Before timing, every form runs the same 60 s and its entry and exit counts are checked
//     against the geometry; the verdict compares ours with the fastest Bullet form.
// (b) 100 dynamic spheres and boxes dropped onto a ground box until all sleep: cost per step,
//     for information (Bullet's world settles by its own rules, so step counts differ).
// (c) Ours only: the trigger lane with an idle crowd beside it — resting kinematic volumes
//     (a level's hands and obstacles) and balls asleep on the ground, none within the mover's
//     reach. A step costs what moves, so the time per step must not grow with the crowd.
// (d) The trigger crowd: 100 movers among the same 10,000 triggers, spread along the three
//     lanes, where broadphases differ: ours against Bullet's ghost objects, counts checked.
// Times of (a) and (d) are medians of repetitions.

#include "engine/physics/world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
    ~BulletLane() {
        for (const auto& t : triggers) world.removeCollisionObject(t.get());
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

// The overlap sets of one step, diffed against the last step's into entries and exits.
void DiffOverlaps(std::vector<int>& previous, std::vector<int>& current, Counts& counts) {
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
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

// The triggers in a collision world's tree, inserted in a shuffled order.
void AddBulletTriggers(btCollisionWorld& world, btCollisionShape& box,
                       std::vector<std::unique_ptr<btCollisionObject>>& triggers) {
    std::vector<int> order(kTriggers);
    for (int i = 0; i < kTriggers; ++i) order[i] = i;
    std::mt19937 rng(1);
    std::shuffle(order.begin(), order.end(), rng);
    triggers.resize(kTriggers);
    for (const int i : order) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box);
        const glm::vec3 p = TriggerPosition(i);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setUserIndex(i);
        world.addCollisionObject(o.get(), kTriggerGroup, kMoverGroup);
        triggers[i] = std::move(o);
    }
}

// Ghost objects in the tree: each mover's overlapping objects come from the broadphase's
// pair cache, updated once per step for the movers alone.
struct BulletGhosts {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> movers;
    std::vector<std::vector<int>> previous, current;
    Counts counts;

    explicit BulletGhosts(int moverCount) {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        world.setForceUpdateAllAabbs(false);
        AddBulletTriggers(world, box, triggers);
        for (int m = 0; m < moverCount; ++m) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(&box);
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            ghost->setUserIndex(-1);
            world.addCollisionObject(ghost.get(), kMoverGroup, kTriggerGroup);
            movers.push_back(std::move(ghost));
        }
        previous.resize(movers.size());
        current.resize(movers.size());
    }

    // The objects leave the world before it goes (it would reach them from its destructor).
    ~BulletGhosts() {
        for (const auto& m : movers) world.removeCollisionObject(m.get());
        for (const auto& t : triggers) world.removeCollisionObject(t.get());
    }

    void Step(const std::vector<glm::vec3>& positions) {
        for (std::size_t m = 0; m < movers.size(); ++m) {
            const glm::vec3& p = positions[m];
            movers[m]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.updateSingleAabb(movers[m].get());
        }
        world.computeOverlappingPairs();
        for (std::size_t m = 0; m < movers.size(); ++m) {
            current[m].clear();
            const btAlignedObjectArray<btCollisionObject*>& overlaps =
                movers[m]->getOverlappingPairs();
            // The tree's pairs are of its fattened boxes: keep the boxes that really overlap.
            const btVector3 p(positions[m].x, positions[m].y, positions[m].z);
            for (int k = 0; k < overlaps.size(); ++k) {
                const btVector3 d = overlaps[k]->getWorldTransform().getOrigin() - p;
                if (btFabs(d.x()) <= 1 && btFabs(d.y()) <= 1 && btFabs(d.z()) <= 1) {
                    current[m].push_back(overlaps[k]->getUserIndex());
                }
            }
            DiffOverlaps(previous[m], current[m], counts);
        }
    }
};

// One aabbTest of the mover's box per step; the mover is not in the tree.
struct BulletAabbTest {
    struct Collect : btBroadphaseAabbCallback {
        std::vector<int>* out = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            out->push_back(
                static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
            return true;
        }
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    Collect collect;
    std::vector<int> previous, current;
    Counts counts;

    BulletAabbTest() {
        AddBulletTriggers(world, box, triggers);
        collect.out = &current;
        previous.reserve(16);
        current.reserve(16);
    }
    ~BulletAabbTest() {
        for (const auto& t : triggers) world.removeCollisionObject(t.get());
    }

    void Step(long step) {
        const btVector3 centre(0, 0.5f, MoverZ(step));
        const btVector3 half(0.5f, 0.5f, 0.5f);
        current.clear();
        broadphase.aabbTest(centre - half, centre + half, collect);
        DiffOverlaps(previous, current, counts);
    }
};

// One mover in the lane, as the ghost form takes it.
struct BulletGhostLane {
    BulletGhosts ghosts{1};
    std::vector<glm::vec3> positions{glm::vec3(0.0f)};
    Counts& counts = ghosts.counts;
    void Step(long step) {
        positions[0] = {0.0f, 0.5f, MoverZ(step)};
        ghosts.Step(positions);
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

template <class Lane>
void BM_TriggerLane(benchmark::State& state) {
    Lane lane;
    long step = 0;
    for (auto _ : state) {
        lane.Step(WrapStep(++step));
    }
    benchmark::DoNotOptimize(lane.counts.entries);
    state.counters["entries"] = static_cast<double>(lane.counts.entries);
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_TriggerLane_Ours)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_TriggerLane, BulletLane)
    ->Name("BM_TriggerLane_BulletContactTest")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_TriggerLane, BulletGhostLane)
    ->Name("BM_TriggerLane_BulletGhost")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_TriggerLane, BulletAabbTest)
    ->Name("BM_TriggerLane_BulletAabbTest")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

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

// --- (d) The trigger crowd -------------------------------------------------------------------

constexpr int kCrowdMovers = 100;
constexpr float kCrowdGap = 25.0f;  // between movers of the crowd, along z
// The timed loops wrap the crowd back to the start before its last mover leaves the lanes.
long WrapCrowdStep(long step) {
    return step % 8000;
}

glm::vec3 CrowdPosition(int mover, long step) {
    const float lane = static_cast<float>(mover % kLanes - 1) * kLaneGap;
    return {lane, 0.5f, MoverZ(step) + kCrowdGap * static_cast<float>(mover)};
}

// Each mover meets the triggers of its own lane only (the others are 2 m away); per trigger
// the steps inside it form one run, so it is entered once if any step lands inside and left
// once if the last such step comes before the end.
Counts ExpectedCrowdCounts(long steps) {
    Counts c;
    const double stepLength = kSpeed * kDt;
    for (int m = 0; m < kCrowdMovers; ++m) {
        const double z0 = kStartZ + kCrowdGap * m;
        for (int i = m % kLanes; i < kTriggers; i += kLanes) {
            const double z = TriggerPosition(i).z;
            const long first =
                std::max<long>(1, static_cast<long>(std::ceil((z - 1.0 - z0) / stepLength)));
            const long last =
                std::min<long>(steps, static_cast<long>(std::floor((z + 1.0 - z0) / stepLength)));
            if (first > last) continue;
            ++c.entries;
            if (last < steps) ++c.exits;
        }
    }
    return c;
}

struct OurCrowd {
    physics::PhysicsWorld world;
    std::vector<physics::BodyId> bodies;
    std::vector<physics::ColliderId> colliders;
    Counts counts;

    OurCrowd() {
        for (int i = 0; i < kTriggers; ++i) {
            physics::ColliderDesc d;
            d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
            d.isTrigger = true;
            d.position = TriggerPosition(i);
            (void)world.CreateCollider(d);
        }
        for (int m = 0; m < kCrowdMovers; ++m) {
            physics::BodyDesc b;
            b.isKinematic = true;
            b.position = CrowdPosition(m, 0);
            bodies.push_back(world.CreateBody(b));
            physics::ColliderDesc d;
            d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
            d.body = bodies.back();
            d.position = b.position;
            colliders.push_back(world.CreateCollider(d));
        }
    }

    void Step(long step) {
        const glm::quat q(1, 0, 0, 0);
        for (int m = 0; m < kCrowdMovers; ++m) {
            const glm::vec3 p = CrowdPosition(m, step);
            world.SetBodyPose(bodies[m], p, q);
            world.SetColliderPose(colliders[m], p, q, glm::vec3(1));
        }
        world.Step(kDt);
        for (const physics::ContactEvent& e : world.Events()) {
            if (e.kind == physics::ContactKind::TriggerEnter) ++counts.entries;
            if (e.kind == physics::ContactKind::TriggerExit) ++counts.exits;
        }
    }
};

struct BulletGhostCrowd {
    BulletGhosts ghosts{kCrowdMovers};
    std::vector<glm::vec3> positions = std::vector<glm::vec3>(kCrowdMovers);
    Counts& counts = ghosts.counts;
    void Step(long step) {
        for (int m = 0; m < kCrowdMovers; ++m) positions[m] = CrowdPosition(m, step);
        ghosts.Step(positions);
    }
};

template <class Crowd>
void BM_TriggerCrowd(benchmark::State& state) {
    Crowd crowd;
    long step = 0;
    for (auto _ : state) {
        crowd.Step(WrapCrowdStep(++step));
    }
    benchmark::DoNotOptimize(crowd.counts.entries);
    state.counters["entries"] = static_cast<double>(crowd.counts.entries);
}

BENCHMARK_TEMPLATE(BM_TriggerCrowd, OurCrowd)
    ->Name("BM_TriggerCrowd_Ours")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_TriggerCrowd, BulletGhostCrowd)
    ->Name("BM_TriggerCrowd_BulletGhost")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Keeps each run's time per iteration, to print the lane ratio at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so piped output (the bench summary) stays plain text.
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Defaults : OO_Tabular) {}
    std::map<std::string, double> microseconds;
    // A single run's time, or the median of a repeated one (under the plain name).
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) {
                microseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
            } else if (r.aggregate_name == "median") {
                microseconds[r.run_name.function_name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs a form of the lane (or crowd) for `steps` steps and says whether it counted what the
// geometry says.
template <class Form>
bool CountsRight(const char* name, long steps, const Counts& expected) {
    Form form;
    for (long s = 1; s <= steps; ++s) form.Step(s);
    const bool right =
        form.counts.entries == expected.entries && form.counts.exits == expected.exits;
    std::printf("  %-28s %ld entries / %ld exits%s\n", name, form.counts.entries, form.counts.exits,
                right ? "" : "  COUNTS DO NOT MATCH THE GEOMETRY");
    return right;
}

}  // namespace

int main(int argc, char** argv) {
    // Correctness first: the same 60 s in every form, counted against the geometry.
    const Counts lane = ExpectedCounts(kCheckSteps);
    std::printf("trigger lane, %d steps: geometry %ld entries / %ld exits\n", kCheckSteps,
                lane.entries, lane.exits);
    bool countsMatch = CountsRight<OurLane>("ours", kCheckSteps, lane);
    countsMatch &= CountsRight<BulletLane>("Bullet contactTest", kCheckSteps, lane);
    countsMatch &= CountsRight<BulletGhostLane>("Bullet ghost object", kCheckSteps, lane);
    countsMatch &= CountsRight<BulletAabbTest>("Bullet aabbTest", kCheckSteps, lane);
    const Counts crowd = ExpectedCrowdCounts(kCheckSteps);
    std::printf("trigger crowd of %d, %d steps: geometry %ld entries / %ld exits\n", kCrowdMovers,
                kCheckSteps, crowd.entries, crowd.exits);
    countsMatch &= CountsRight<OurCrowd>("ours", kCheckSteps, crowd);
    countsMatch &= CountsRight<BulletGhostCrowd>("Bullet ghost objects", kCheckSteps, crowd);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto timeOf = [&reporter](const std::string& name) {
        const auto found = reporter.microseconds.find(name);
        return found == reporter.microseconds.end() ? 0.0 : found->second;
    };
    // The lane: ours against the fastest Bullet form that ran.
    const double oursUs = timeOf("BM_TriggerLane_Ours");
    std::string fastest;
    double fastestUs = 0.0;
    for (const char* form : {"BM_TriggerLane_BulletContactTest", "BM_TriggerLane_BulletGhost",
                             "BM_TriggerLane_BulletAabbTest"}) {
        const double us = timeOf(form);
        if (us > 0.0 && (fastestUs == 0.0 || us < fastestUs)) {
            fastestUs = us;
            fastest = form;
        }
    }
    bool ratioMet = true;
    if (oursUs > 0 && fastestUs > 0) {
        const double ratio = fastestUs / oursUs;
        ratioMet = ratio >= 3.0;
        std::printf(
            "trigger lane: ours %.3f us/step, fastest Bullet form (%s) %.3f us/step: %.2fx "
            "faster (target 3x: %s)\n",
            oursUs, fastest.c_str() + std::strlen("BM_TriggerLane_"), fastestUs, ratio,
            ratioMet ? "met" : "NOT MET");
    }
    const double crowdOurs = timeOf("BM_TriggerCrowd_Ours");
    const double crowdGhost = timeOf("BM_TriggerCrowd_BulletGhost");
    if (crowdOurs > 0 && crowdGhost > 0) {
        const double ratio = crowdGhost / crowdOurs;
        std::printf(
            "trigger crowd: ours %.2f us/step, Bullet ghost objects %.2f us/step: %.2fx "
            "faster (target 2x: %s)\n",
            crowdOurs, crowdGhost, ratio, ratio >= 2.0 ? "met" : "NOT MET");
    }
    return countsMatch && ratioMet ? 0 : 1;
}

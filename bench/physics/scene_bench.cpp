// The trigger lane through scene objects: what a fixed step costs the game, binding included.
//
// 10,000 static trigger objects (a BoxCollider each) in three lanes along z, 1.5 m apart, and
// one mover — a solid box on a kinematic Rigidbody with a component that counts its contacts —
// moving through the middle lane at 15 m/s, 50 steps per second (the workload of
// bench_physics, there against the bare world and Bullet).
//
//   BM_SceneLane_FixedStep  one PhysicsSystem step: the mover's transform is set, then the
//                           system pushes what moved, steps, writes back and delivers the
//                           events to both objects' components
//   BM_SceneLane_Frame      a whole World::Step of 0.02 s (one physics step per frame), the
//                           mover driven from its FixedUpdate: every phase of the frame loop
//   BM_WorldLane            the bare PhysicsWorld on the same lane, for the binding's share
//
// Each reports the heap allocations per step, which must be 0 once the lists have grown.
// Before timing, the scene runs 60 s and its entry and exit counts are checked against the
// geometry.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world.h"
#include "tests/support/alloc_counter.h"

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

glm::vec3 MoverPosition(long step) {
    return {0.0f, 0.5f, kStartZ + kSpeed * kDt * static_cast<float>(step)};
}

// The track is 5 km long; the timed loops wrap the mover back to the start (a teleport).
long WrapStep(long step) {
    return step % 16000;
}

struct Counts {
    long entries = 0;
    long exits = 0;
};

// The 1 m mover at x = 0 overlaps a middle-lane box (1 m) while |dz| <= 1; side lanes are
// 2 m away, out of reach.
Counts ExpectedCounts(long steps) {
    Counts c;
    for (int index = 1; index < kTriggers; index += kLanes) {
        const float z = TriggerPosition(index).z;
        bool inside = false;
        for (long s = 1; s <= steps; ++s) {
            const bool now = std::fabs(MoverPosition(s).z - z) <= 1.0f;
            if (now && !inside) ++c.entries;
            if (!now && inside) ++c.exits;
            inside = now;
        }
    }
    return c;
}

/// Counts the mover's contacts; allocates nothing.
class ContactCounter : public engine::Component {
public:
    ContactCounter() { takesFrameSteps_ = false; }
    Counts counts;

protected:
    void OnTriggerEnter(engine::Collider&) override { ++counts.entries; }
    void OnTriggerExit(engine::Collider&) override { ++counts.exits; }
};

/// Puts the mover where the lane says, in every FixedUpdate (BM_SceneLane_Frame).
class LaneDriver : public engine::Component {
public:
    long step = 0;

protected:
    void FixedUpdate() override { transform().SetPosition(MoverPosition(WrapStep(++step))); }
};

struct SceneLane {
    engine::World world;
    engine::PhysicsSystem& system = engine::PhysicsSystem::Of(world);
    engine::GameObject* mover = nullptr;
    ContactCounter* counter = nullptr;

    explicit SceneLane(bool driven) {
        world.SetFixedDeltaTime(kDt);
        engine::GameObject& track = world.CreateObject("Track");
        for (int i = 0; i < kTriggers; ++i) {
            engine::GameObject& o = world.CreateObject("Trigger", &track);
            o.transform().SetLocalPosition(TriggerPosition(i));
            auto* box = o.AddComponent<engine::BoxCollider>();
            box->SetIsTrigger(true);
        }
        mover = &world.CreateObject("Mover");
        mover->transform().SetPosition(MoverPosition(0));
        mover->AddComponent<engine::BoxCollider>();
        mover->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        counter = mover->AddComponent<ContactCounter>();
        if (driven) mover->AddComponent<LaneDriver>();
        world.Step(1.0 / 120.0);  // past the first frame's start steps, no physics step yet
    }

    void FixedStep(long step) {
        mover->transform().SetPosition(MoverPosition(step));
        system.OnFixedStep(world, kDt);
    }
};

struct WorldLane {
    physics::PhysicsWorld world;
    physics::BodyId body;
    physics::ColliderId collider;
    Counts counts;

    WorldLane() {
        for (int i = 0; i < kTriggers; ++i) {
            physics::ColliderDesc d;
            d.shape = physics::ColliderShape::Box({0, 0, 0}, {1, 1, 1});
            d.isTrigger = true;
            d.position = TriggerPosition(i);
            (void)world.CreateCollider(d);
        }
        physics::BodyDesc b;
        b.isKinematic = true;
        b.position = MoverPosition(0);
        body = world.CreateBody(b);
        physics::ColliderDesc d;
        d.body = body;
        d.position = b.position;
        collider = world.CreateCollider(d);
    }

    void Step(long step) {
        const glm::vec3 p = MoverPosition(step);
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

// Runs `step` once per iteration after a warm-up lap; reports allocations per step.
template <class Step>
void TimeSteps(benchmark::State& state, Step&& step) {
    long n = 0;
    // One lap of the track and a wrap first: every list has grown to the lane's needs.
    for (; n < 16200; ++n) step(WrapStep(n + 1));
    std::size_t allocations = 0;
    long timed = 0;
    for (auto _ : state) {
        const std::size_t before = engine::test::AllocationCount();
        step(WrapStep(++n));
        allocations += engine::test::AllocationCount() - before;
        ++timed;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(timed > 0 ? timed : 1);
}

void BM_SceneLane_FixedStep(benchmark::State& state) {
    SceneLane lane(false);
    TimeSteps(state, [&lane](long step) { lane.FixedStep(step); });
    state.counters["entries"] = static_cast<double>(lane.counter->counts.entries);
}

void BM_SceneLane_Frame(benchmark::State& state) {
    SceneLane lane(true);
    TimeSteps(state, [&lane](long) { lane.world.Step(kDt); });
    state.counters["entries"] = static_cast<double>(lane.counter->counts.entries);
}

void BM_WorldLane(benchmark::State& state) {
    WorldLane lane;
    TimeSteps(state, [&lane](long step) { lane.Step(step); });
    state.counters["entries"] = static_cast<double>(lane.counts.entries);
}

BENCHMARK(BM_SceneLane_FixedStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SceneLane_Frame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_WorldLane)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    const Counts expected = ExpectedCounts(kCheckSteps);
    bool countsMatch = true;
    {
        SceneLane lane(false);
        for (long s = 1; s <= kCheckSteps; ++s) lane.FixedStep(s);
        const Counts& got = lane.counter->counts;
        std::printf("scene lane, %d steps: geometry %ld entries / %ld exits; scene %ld / %ld\n",
                    kCheckSteps, expected.entries, expected.exits, got.entries, got.exits);
        countsMatch = got.entries == expected.entries && got.exits == expected.exits;
        if (!countsMatch) std::printf("COUNTS DO NOT MATCH THE GEOMETRY\n");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return countsMatch ? 0 : 1;
}

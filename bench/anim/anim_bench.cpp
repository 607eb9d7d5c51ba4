// The cost of the animation phase: controllers playing a four-leg run cycle, and position
// constraints, per controller (or constraint) per frame, with the heap allocations a frame
// makes once every state has been entered once (should be 0).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"


namespace {

using namespace engine;

AnimationClip RunCycle() {
    ClipBuilder b("Run");
    const char* legs[] = {"BackLeft", "BackRight", "FrontLeft", "FrontRight"};
    for (int i = 0; i < 4; ++i) {
        const float s = i % 2 == 0 ? 1.0f : -1.0f;
        b.Rotation(legs[i],
                   {{0.0f, {30 * s, 0, 0}}, {0.2f, {-30 * s, 0, 0}}, {0.4f, {30 * s, 0, 0}}});
    }
    return b;
}

void Measure(benchmark::State& state, World& world, int count) {
    world.Step(World::kHeadlessFrameTime);
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t countedFrom = engine::test::AllocationCount();
        world.Step(World::kHeadlessFrameTime);
        allocations += engine::test::AllocationCount() - countedFrom;
    }
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Dogs whose legs run, cross-fading between Run and Idle every 30 frames (a fade of 0.1 s),
// so a fifth of the frames blend two states.
void BM_ControllersRunCycle(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    const AnimationClip run = RunCycle();
    const AnimationClip idle = ClipBuilder("Idle").Rotation("BackLeft", {{0.0f, {}}});
    std::vector<AnimationController*> controllers;
    for (int i = 0; i < count; ++i) {
        GameObject& dog = world.CreateObject("Dog");
        for (const char* leg : {"BackLeft", "BackRight", "FrontLeft", "FrontRight"}) {
            world.CreateObject(leg, &dog);
        }
        auto* c = dog.AddComponent<AnimationController>();
        c->AddState("Idle", idle);
        c->AddState("Run", run);
        c->AddTransition("Idle", "Go", "Run", 0.1f);
        c->AddTransition("Run", "Stop", "Idle", 0.1f);
        controllers.push_back(c);
    }
    // One Go and Stop first: a state's first entry binds its tracks (that allocates once).
    for (const char* trigger : {"Go", "Stop"}) {
        for (AnimationController* c : controllers) c->SetTrigger(trigger);
        for (int i = 0; i < 30; ++i) world.Step(World::kHeadlessFrameTime);
    }
    int frame = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0) {
            const bool go = (frame / 30) % 2 == 1;
            for (AnimationController* c : controllers) c->SetTrigger(go ? "Go" : "Stop");
        }
        const std::size_t countedFrom = engine::test::AllocationCount();
        world.Step(World::kHeadlessFrameTime);
        allocations += engine::test::AllocationCount() - countedFrom;
    }
    state.counters["per_controller"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Reference points under a stretched body taking their rigs' x.
void BM_PositionConstraints(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < count; ++i) {
        GameObject& rig = world.CreateObject("Rig");
        rig.transform().SetPosition({static_cast<float>(i % 7) - 3.0f, 0.0f, 0.0f});
        GameObject& body = world.CreateObject("Body");
        body.transform().SetLocalScale({1.0f, 1.0f, 5.0f});
        GameObject& point = world.CreateObject("Point", &body);
        auto* c = point.AddComponent<PositionConstraint>();
        c->target = &rig;
        c->y = c->z = false;
    }
    Measure(state, world, count);
}

BENCHMARK(BM_ControllersRunCycle)->Arg(100);
BENCHMARK(BM_PositionConstraints)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

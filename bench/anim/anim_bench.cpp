// The cost of the animation phase: controllers playing a four-leg run cycle, droppings at
// rest, hovering hands along a long level (always animating, or culled out of the camera's
// reach), and position constraints, per controller (or constraint) per frame, with the heap
// allocations a frame makes once every state has been entered once (should be 0).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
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

// Walks a buffer larger than the caches, as the rest of a game's frame would, so that the
// frame measured next finds its controllers in memory, not in the cache.
void EvictCaches() {
    static std::vector<std::uint64_t> buffer(std::size_t{32} << 17);  // 32 MiB
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 8) sum += ++buffer[i];
    benchmark::DoNotOptimize(sum);
}

// `cold`: each measured frame starts with cold caches (the eviction is not timed).
void Measure(benchmark::State& state, World& world, int count, bool cold = false) {
    world.Step(World::kHeadlessFrameTime);
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            EvictCaches();
            state.ResumeTiming();
        }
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

// Droppings at rest, as a level places them: a state whose clip holds one scale for all time,
// with a transition to a squash that never fires. cold = 1: caches emptied before each frame.
void BM_DroppingsAtRest(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    World world;
    const AnimationClip idle = ClipBuilder("Poop Idle").Scale("", {{0.0f, {1, 1, 1}}});
    const AnimationClip crush = ClipBuilder("Poop Crush")
                                    .Once()
                                    .Scale("", {{0.0f, {1, 1, 1}}, {0.25f, {1.6f, 0.15f, 1.6f}}});
    for (int i = 0; i < count; ++i) {
        GameObject& poop = world.CreateObject("Poop");
        poop.transform().SetPosition({0.0f, 0.0f, 4.0f * static_cast<float>(i)});
        GameObject& swirl = world.CreateObject("Swirl", &poop);
        auto* c = swirl.AddComponent<AnimationController>();
        c->AddState("Idle", idle);
        c->AddState("Crushed", crush).loop = false;
        c->AddTransition("Idle", "Poop Crush", "Crushed");
    }
    Measure(state, world, count, cold);
}

// Hands hovering (a 1.6 s loop of the palm's height) every 30 units along z, filmed by a
// main camera at the start with a far plane of 400 units: all of them always animating
// (culled = 0), or CullPoseWhenFar (culled = 1), which leaves about 16 posing; cold = 1 as
// above.
void BM_HandsAlongALevel(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool culled = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    World world;
    GameObject& main = world.CreateObject("Main Camera");
    main.AddComponent<CameraBrain>()->farPlane = 400.0f;
    GameObject& camera = world.CreateObject("Camera");
    camera.transform().SetPosition({0.0f, 9.0f, -11.0f});
    camera.AddComponent<VirtualCamera>();
    const AnimationClip hover =
        ClipBuilder("Hand Idle")
            .Position("Palm", {{0.0f, {0, 0, 0}}, {0.8f, {0, 0.15f, 0}}, {1.6f, {0, 0, 0}}});
    const AnimationClip pet =
        ClipBuilder("Hand Pet")
            .Position("Palm", {{0.0f, {0, 0, 0}}, {0.5f, {0, 0, 1.2f}}, {1.0f, {0, 0, 0}}});
    for (int i = 0; i < count; ++i) {
        GameObject& root = world.CreateObject("HandLeft");
        root.transform().SetPosition({0.0f, 0.0f, 30.0f * static_cast<float>(i)});
        GameObject& hand = world.CreateObject("Hand", &root);
        hand.transform().SetLocalPosition({4.4f, 2.2f, -1.0f});
        world.CreateObject("Palm", &hand);
        AnimationController c;
        c.culling = culled ? AnimatorCulling::CullPoseWhenFar : AnimatorCulling::AlwaysAnimate;
        c.AddState("Idle", hover);
        c.AddState("HandPet", pet);
        c.AddTransition("", "HandPet", "HandPet", 0.1f);
        hand.AddComponent<AnimationController>(c);
    }
    Measure(state, world, count, cold);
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
BENCHMARK(BM_DroppingsAtRest)->ArgNames({"droppings", "cold"})->Args({1000, 0})->Args({1000, 1});
BENCHMARK(BM_HandsAlongALevel)
    ->ArgNames({"hands", "culled", "cold"})
    ->Args({400, 0, 0})
    ->Args({400, 1, 0})
    ->Args({400, 0, 1})
    ->Args({400, 1, 1});
BENCHMARK(BM_PositionConstraints)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

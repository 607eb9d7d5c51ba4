// The cost of running tweens: 1,000 tweens advancing in one frame, per kind of tween, in
// nanoseconds per tween, and the heap allocations a frame makes once they run (should be 0).
//
// Each iteration is one full World::Step of 1/60 s; with nothing else in the world, the
// tween phase is nearly all of it. The tweens are long enough never to end during a run.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "tests/support/alloc_counter.h"

namespace {

using engine::GameObject;
using engine::World;

constexpr float kForever = 1.0e6f;  // seconds: no tween ends during a run

// A component owning the float the tweens move.
class Gauge : public engine::Component {
public:
    Gauge() { takesFrameSteps_ = false; }
    float value = 0.0f;
};

enum class Kind { Float, LocalScale, Position, PositionX };

void RunTweens(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    World world;
    engine::TweenSystem& tweens = engine::TweenSystem::Of(world);
    GameObject& parent = world.CreateObject("Parent");
    parent.transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    parent.transform().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    for (int i = 0; i < count; ++i) {
        GameObject& o = world.CreateObject("Object", &parent);
        const float f = static_cast<float>(i);
        switch (kind) {
            case Kind::Float: {
                auto* g = o.AddComponent<Gauge>();
                tweens.Float(
                    *g, [g] { return g->value; }, [g](float v) { g->value = v; }, f, kForever);
                break;
            }
            case Kind::LocalScale:
                tweens.LocalScale(o, glm::vec3(f), kForever);
                break;
            case Kind::Position:
                tweens.Position(o, glm::vec3(f, 1.0f, -f), kForever);
                break;
            case Kind::PositionX:
                tweens.PositionAxis(o, 0, f, kForever);
                break;
        }
    }
    world.Step(World::kHeadlessFrameTime);  // the first advance happens in the next frame

    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t countedFrom = engine::test::AllocationCount();
        world.Step(World::kHeadlessFrameTime);
        allocations += engine::test::AllocationCount() - countedFrom;
    }
    if (tweens.RunningCount() != static_cast<std::size_t>(count)) {
        state.SkipWithError("tweens ended during the run");
    }
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_FloatTweens(benchmark::State& state) {
    RunTweens(state, Kind::Float);
}
void BM_LocalScaleTweens(benchmark::State& state) {
    RunTweens(state, Kind::LocalScale);
}
void BM_WorldPositionTweens(benchmark::State& state) {
    RunTweens(state, Kind::Position);
}
void BM_WorldPositionXTweens(benchmark::State& state) {
    RunTweens(state, Kind::PositionX);
}

BENCHMARK(BM_FloatTweens)->Arg(1000);
BENCHMARK(BM_LocalScaleTweens)->Arg(1000);
BENCHMARK(BM_WorldPositionTweens)->Arg(1000);
BENCHMARK(BM_WorldPositionXTweens)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

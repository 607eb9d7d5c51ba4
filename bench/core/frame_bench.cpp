// The cost of one frame of the engine core: per-frame steps of many components, and routine
// resumes. Each benchmark also reports the heap allocations per frame, which must be 0 once
// the world has settled (the first frames size the world's lists).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"

namespace {

using engine::Component;
using engine::NextFrame;
using engine::Routine;
using engine::World;

constexpr double kFrame = 1.0 / 60.0;

/// A component whose per-frame step does nothing: what remains is the engine's own cost.
class EmptyUpdate : public Component {
protected:
    void Update() override {}
};

/// A component that takes no per-frame steps and only hosts a routine.
class RoutineHost : public Component {
public:
    RoutineHost() { takesFrameSteps_ = false; }
};

Routine EveryFrame(long* resumes) {
    for (;;) {
        co_await NextFrame{};
        ++*resumes;
    }
}

/// Runs the benchmark loop over frames of `world`, then reports nanoseconds per `unit` and
/// heap allocations per frame.
void RunFrames(benchmark::State& state, World& world, std::int64_t units, const char* perUnit) {
    for (int i = 0; i < 5; ++i) world.Step(kFrame);  // starts, list growth, queue sizes
    const std::size_t allocationsBefore = engine::test::AllocationCount();
    std::int64_t ns = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(kFrame);
        ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - t0)
                  .count();
    }
    // Read the count before the counters below allocate their own entries.
    const std::size_t allocations = engine::test::AllocationCount() - allocationsBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * units);
    state.counters[perUnit] = static_cast<double>(ns) / (frames * static_cast<double>(units));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void BM_FrameOfEmptyUpdates(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    World world;
    const auto count = state.range(0);
    for (std::int64_t i = 0; i < count; ++i) {
        world.CreateObject("o").AddComponent<EmptyUpdate>();
    }
    RunFrames(state, world, count, "ns_per_component");
}
BENCHMARK(BM_FrameOfEmptyUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RoutinesResumedEachFrame(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    World world;
    const auto count = state.range(0);
    long resumes = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        auto* host = world.CreateObject("o").AddComponent<RoutineHost>();
        host->StartRoutine(EveryFrame(&resumes));
    }
    RunFrames(state, world, count, "ns_per_resume");
    if (resumes < count) state.SkipWithError("the routines did not resume");
}
BENCHMARK(BM_RoutinesResumedEachFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

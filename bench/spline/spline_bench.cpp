// The cost of spline paths: the dog's two-point path that stretches every frame (a rebuild of
// the arc-length table, then food pieces placed on it), and lookups on a fixed ten-point
// path; with the heap allocations once running (should be 0).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/spline/spline_follower.h"
#include "engine/spline/spline_path.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace engine;

// The body stretches a little each frame; ten food pieces sit on its path.
void BM_StretchingPathWithFollowers(benchmark::State& state) {
    World world;
    GameObject& body = world.CreateObject("Body");
    GameObject& rear = world.CreateObject("RearPoint", &body);
    GameObject& front = world.CreateObject("FrontPoint", &body);
    rear.transform().SetLocalPosition({0.0f, 0.0f, -0.5f});
    front.transform().SetLocalPosition({0.0f, 0.0f, 0.5f});
    auto* path = world.CreateObject("Spline").AddComponent<SplinePath>();
    path->points = {&rear, &front};
    std::vector<SplineFollower*> food;
    for (int i = 0; i < 10; ++i) {
        auto* f = world.CreateObject("Food").AddComponent<SplineFollower>();
        f->path = path;
        food.push_back(f);
    }
    float length = 3.0f;
    float percent = 0.0f;
    body.transform().SetLocalScale({1.0f, 1.0f, length});
    benchmark::DoNotOptimize(path->Position(0.0f));  // first build: the table's storage
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t countedFrom = engine::test::AllocationCount();
        length = length > 20.0f ? 3.0f : length + 0.01f;
        body.transform().SetLocalScale({1.0f, 1.0f, length});
        front.transform().SetLocalPosition({0.1f * (length - 3.0f), 0.0f, 0.5f});
        percent = percent >= 0.9f ? 0.0f : percent + 0.01f;
        for (std::size_t i = 0; i < food.size(); ++i) {
            food[i]->SetPercent(percent + 0.01f * static_cast<float>(i));
        }
        allocations += engine::test::AllocationCount() - countedFrom;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_FixedPathPosition(benchmark::State& state) {
    World world;
    auto* path = world.CreateObject("Spline").AddComponent<SplinePath>();
    for (int i = 0; i < 10; ++i) {
        const float f = static_cast<float>(i);
        path->localPoints.push_back({3.0f * std::sin(f), 0.0f, 4.0f * f});
    }
    float percent = 0.0f;
    glm::vec3 sum{0.0f};
    benchmark::DoNotOptimize(path->Position(0.0f));
    for (auto _ : state) {
        percent = percent >= 1.0f ? 0.0f : percent + 0.0137f;
        sum += path->Position(percent);
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_StretchingPathWithFollowers);
BENCHMARK(BM_FixedPathPosition);

}  // namespace

BENCHMARK_MAIN();

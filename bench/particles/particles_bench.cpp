// Particle simulation cost per live particle, in a headless world stepped at 1/60 s.
//
// Workloads, each kept at about 10,000 live particles (a stream of 10,000 per second living
// one second, so a frame both retires and emits about 167 particles):
//   Plain      gravity only, constant size and colour (a splash or the water jet)
//   Confetti   gravity and drag, several start colours, a colour gradient over lifetime and
//              a shrinking size, jittered speed and size (the finish confetti)
//   Ten        the same 10,000 as ten systems of 1,000 (many small effects at once)
// Reported: seconds per particle per frame (`per_particle`), live particles, and heap
// allocations per frame (0 expected once the pools are full).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_world.h"
#include "tests/support/alloc_counter.h"

namespace {

using engine::Color;
using engine::ParticleSystem;

void Plain(ParticleSystem& p) {
    p.gravity = 9.81f;
    p.startSpeed = 6.0f;
    p.coneAngle = 20.0f;
}

void Confetti(ParticleSystem& p) {
    p.gravity = 9.81f;
    p.drag = 1.5f;
    p.startSpeed = 8.0f;
    p.speedRandomness = 0.4f;
    p.sizeRandomness = 0.3f;
    p.coneAngle = 40.0f;
    p.radius = 0.5f;
    p.startColors = {Color::FromHex(0xE84A5F), Color::FromHex(0x7BC8F6), Color::FromHex(0xFFD23F)};
    p.colorOverLifetime = engine::Gradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    p.colorOverLifetime.colorKeys.push_back({0.5f, Color(1.0f, 0.9f, 0.9f)});
    p.sizeOverLifetimeEnd = 0.2f;
}

void Run(benchmark::State& state, int systems, const std::function<void(ParticleSystem&)>& look) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    const int each = 10000 / systems;
    for (int i = 0; i < systems; ++i) {
        engine::GameObject& o = world.CreateObject("Effect");
        o.SetActive(false);
        auto* p = o.AddComponent<ParticleSystem>();
        look(*p);
        p->maxParticles = each + each / 10;  // room for the stream's frame-to-frame wobble
        p->rateOverTime = static_cast<float>(each);
        p->startLifetime = 1.0f;
        p->randomSeed = i + 1;
        o.SetActive(true);
    }
    for (int f = 0; f < 120; ++f) world.Step(engine::World::kHeadlessFrameTime);  // full pools

    const auto& particles = engine::ParticleWorld::Of(world);
    std::size_t allocations = 0;
    std::size_t live = 0;
    for (auto _ : state) {
        const std::size_t before = engine::test::AllocationCount();
        world.Step(engine::World::kHeadlessFrameTime);
        allocations += engine::test::AllocationCount() - before;
        live += particles.ParticleCount();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(live) / frames;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["per_particle"] = benchmark::Counter(
        static_cast<double>(live), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Particles_Plain(benchmark::State& state) {
    Run(state, 1, Plain);
}
void BM_Particles_Confetti(benchmark::State& state) {
    Run(state, 1, Confetti);
}
void BM_Particles_Confetti_TenSystems(benchmark::State& state) {
    Run(state, 10, Confetti);
}

BENCHMARK(BM_Particles_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles_Confetti)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Particles_Confetti_TenSystems)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

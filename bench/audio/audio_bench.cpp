// Mixing cost: the platform's audio callback filling 512-frame stereo buffers at 48 kHz with
// every voice sounding (8 of the built-in sounds, restarted as they end). Reported: time per
// buffer, nanoseconds per output frame (`per_frame`) and heap allocations per buffer (0
// expected).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "tests/support/alloc_counter.h"

namespace {

void BM_Mixer_EightVoices(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Mixer mixer(48000, 8);
    constexpr int kFrames = 512;
    std::vector<float> buffer(2 * kFrames);
    const auto names = engine::Mixer::BuiltInSounds();
    std::size_t next = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        // Keep every voice busy: top up as sounds end.
        for (int v = mixer.activeVoices(); v < mixer.maxVoices(); ++v) {
            mixer.Play(names[next++ % names.size()], 0.5f);
        }
        const std::size_t before = engine::test::AllocationCount();
        mixer.Mix(buffer.data(), kFrames);
        allocations += engine::test::AllocationCount() - before;
        benchmark::DoNotOptimize(buffer.data());
    }
    const double buffers = static_cast<double>(state.iterations());
    state.counters["allocs_per_buffer"] = static_cast<double>(allocations) / buffers;
    state.counters["per_frame"] = benchmark::Counter(
        buffers * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mixer_EightVoices)->Unit(benchmark::kMicrosecond);

void BM_Mixer_Synthesize(benchmark::State& state) {
    // Synthesizing all six sounds (each happens once, on its first play).
    for (auto _ : state) {
        engine::Mixer mixer(48000);
        for (std::string_view name : engine::Mixer::BuiltInSounds()) {
            benchmark::DoNotOptimize(mixer.Sound(name).data());
        }
    }
}
BENCHMARK(BM_Mixer_Synthesize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

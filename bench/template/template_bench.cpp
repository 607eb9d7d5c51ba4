// One raise of a channel: 10 run-time subscribers on its response list and 10
// GameEventListener components, as a round's busiest channels have. Each benchmark also
// reports the heap allocations per raise, which must be 0: a raise passes its payloads by
// value and walks its lists by index.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "template/core/tvariable.h"
#include "template/events/game_event.h"
#include "template/events/game_event_listener.h"
#include "template/events/mono_event_listener.h"
#include "tests/support/alloc_counter.h"

namespace {

using Quorrin::Utility::GameEventListener;

constexpr int kSubscribers = 10;
constexpr int kListeners = 10;

/// A plain-list subscriber, as QuorMono hooks and relays are.
class CountingMono : public MonoEventListener {
public:
    int heard = 0;
    void OnEventRaised() override { ++heard; }
};

/// A payload-list subscriber.
class PayloadSink : public engine::Component {
public:
    std::int32_t sum = 0;
    void Take(TVariable v) { sum += v.intValue; }
};

/// What the listeners' designer entries call.
class Counter : public engine::Component {
public:
    int heard = 0;
};

/// A world with one channel of each kind, each with its subscribers and listeners.
struct Bench {
    engine::World world;
    GameEvent* plain = nullptr;
    GameEventGeneric* payload = nullptr;

    Bench() {
        engine::Log::SetConsoleEnabled(false);
        plain = &world.CreateAsset<GameEvent>("data/OnWin");
        payload = &world.CreateAsset<GameEventGeneric>("data/OnLoad");
        world.RegisterScene(0, "bench", [this](engine::World& w) {
            for (int i = 0; i < kSubscribers; ++i) {
                engine::GameObject& o = w.CreateObject("Subscriber " + std::to_string(i));
                o.AddComponent<CountingMono>()->gameEvent = plain;
                payload->GenericMethod.AddListener<&PayloadSink::Take>(
                    o.AddComponent<PayloadSink>());
            }
            for (int i = 0; i < kListeners; ++i) {
                engine::GameObject& o = w.CreateObject("Listener " + std::to_string(i));
                auto* counter = o.AddComponent<Counter>();
                for (GameEvent* channel : {plain, static_cast<GameEvent*>(payload)}) {
                    auto* l = o.AddComponent<GameEventListener>();
                    l->Event = channel;
                    l->Response.AddEntry(counter, "Counter.Hear", [](engine::Handled& t) {
                        ++static_cast<Counter&>(t).heard;
                    });
                    l->ResponseGeneric.AddEntry(counter, "Counter.Hear",
                                                [](engine::Handled& t, const TVariable&) {
                                                    ++static_cast<Counter&>(t).heard;
                                                });
                }
            }
        });
        world.LoadSceneNow(0);
        world.Step(engine::World::kHeadlessFrameTime);
    }
};

void ReportAllocations(benchmark::State& state, std::size_t allocations) {
    state.counters["allocs_per_raise"] = benchmark::Counter(
        static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("a raise allocated on the heap");
}

void BM_ChannelRaise(benchmark::State& state) {
    Bench bench;
    GameEvent& channel = *bench.plain;
    channel.Raise();  // settle
    const std::size_t before = engine::test::AllocationCount();
    for (auto _ : state) channel.Raise();
    ReportAllocations(state, engine::test::AllocationCount() - before);
}
BENCHMARK(BM_ChannelRaise);

void BM_PayloadRaise(benchmark::State& state) {
    Bench bench;
    GameEventGeneric& channel = *bench.payload;
    const TVariable level("Level", VariableType::Int, std::int32_t{3});
    channel.Raise(level);  // settle
    const std::size_t before = engine::test::AllocationCount();
    for (auto _ : state) channel.Raise(level);
    ReportAllocations(state, engine::test::AllocationCount() - before);
}
BENCHMARK(BM_PayloadRaise);

}  // namespace

BENCHMARK_MAIN();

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

namespace {

// Every allocation of the program goes through these, so a raise's allocations can be
// counted. Kept out of line: inlined beside a new, GCC would pair it with free and warn.
std::size_t gAllocations = 0;

[[gnu::noinline]] void* Allocate(std::size_t size) noexcept {
    ++gAllocations;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
    ++gAllocations;
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}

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
    const std::size_t before = gAllocations;
    for (auto _ : state) channel.Raise();
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_ChannelRaise);

void BM_PayloadRaise(benchmark::State& state) {
    Bench bench;
    GameEventGeneric& channel = *bench.payload;
    const TVariable level("Level", VariableType::Int, std::int32_t{3});
    channel.Raise(level);  // settle
    const std::size_t before = gAllocations;
    for (auto _ : state) channel.Raise(level);
    ReportAllocations(state, gAllocations - before);
}
BENCHMARK(BM_PayloadRaise);

}  // namespace

BENCHMARK_MAIN();

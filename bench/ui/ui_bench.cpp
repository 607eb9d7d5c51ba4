// The cost of the UI per frame on a canvas of 200 elements (20 panels of 9 buttons and
// icons): layout and hit-testing alone, a whole frame with the pointer pressing buttons, and a
// layout after the UI changed. Each reports microseconds per frame and heap allocations per
// frame, which must be 0 once the UI has been built.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPanels = 20;
constexpr int kPerPanel = 9;  // 20 panels + 180 children = 200 elements under the canvas

class ClickSink : public Component {
public:
    ClickSink() { takesFrameSteps_ = false; }
    void Click() { ++clicks; }
    long clicks = 0;
};

/// A canvas of 20 stacked panels, each with a row of 9 elements: every other one a button
/// with a caption, the others round icons.
struct Scene {
    explicit Scene(World& world) {
        GameObject& root = world.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        sink = root.AddComponent<ClickSink>();
        for (int p = 0; p < kPanels; ++p) {
            GameObject& panel = world.CreateObject("Panel", &root);
            auto* r = panel.AddComponent<UIRect>();
            r->anchorMin = {0.0f, 1.0f - static_cast<float>(p + 1) / kPanels};
            r->anchorMax = {1.0f, 1.0f - static_cast<float>(p) / kPanels};
            r->size = {-20.0f, -8.0f};
            panel.AddComponent<Image>();
            for (int i = 0; i < kPerPanel; ++i) {
                const bool button = i % 2 == 1;
                GameObject& e = world.CreateObject("Element", &panel);
                auto* er = e.AddComponent<UIRect>();
                er->anchorMin = er->anchorMax = {(static_cast<float>(i) + 0.5f) / kPerPanel, 0.5f};
                er->size = {100.0f, 80.0f};
                auto* image = e.AddComponent<Image>();
                image->shape = button ? ImageShape::RoundedRectangle : ImageShape::Circle;
                if (button) {
                    auto* b = e.AddComponent<Button>();
                    b->onClick.AddListener<&ClickSink::Click>(sink);
                    e.AddComponent<Label>()->SetText("Go");
                }
            }
        }
    }
    ClickSink* sink = nullptr;
};

/// A pointer path across the screen, one point per frame.
glm::vec2 PointAt(std::int64_t frame) {
    const auto i = static_cast<float>(frame % 97);
    return {20.0f + i * 10.7f, 40.0f + static_cast<float>(frame % 89) * 20.9f};
}

template <class Run>
void Measure(benchmark::State& state, World& world, Run&& run) {
    for (int i = 0; i < 5; ++i) world.Step(kFrame);  // builds the elements, sizes the lists
    const std::size_t allocationsBefore = engine::test::AllocationCount();
    std::int64_t ns = 0;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        run(frame++);
        ns += std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now() - t0)
                  .count();
    }
    const std::size_t allocations = engine::test::AllocationCount() - allocationsBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = static_cast<double>(ns) / (frames * 1000.0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void BM_LayoutAndHitTest(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    Scene scene(world);
    UISystem& ui = UISystem::Of(world);
    std::size_t hits = 0;
    Measure(state, world, [&](std::int64_t frame) {
        ui.Layout();
        hits += ui.HitTest(PointAt(frame)) != nullptr;
    });
    benchmark::DoNotOptimize(hits);
    if (ui.elements().size() != 1 + kPanels * (1 + kPerPanel)) {
        state.SkipWithError("the canvas is not 200 elements");
    }
}
BENCHMARK(BM_LayoutAndHitTest)->Unit(benchmark::kMicrosecond);

// A whole frame: the input phase's layout, hit-test and events (a press and a release every
// few frames), and the late layout.
void BM_FrameWithPresses(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    Scene scene(world);
    Measure(state, world, [&](std::int64_t frame) {
        world.FeedPointer(frame % 4 < 2, PointAt(frame / 4));
        world.Step(kFrame);
    });
    // (The library's first, one-iteration run is too short to reach a button.)
    if (state.iterations() >= 1000 && scene.sink->clicks == 0) {
        state.SkipWithError("no button was clicked");
    }
}
BENCHMARK(BM_FrameWithPresses)->Unit(benchmark::kMicrosecond);

// A layout after the UI changed (a panel shown or hidden): the elements are rebuilt.
void BM_LayoutAfterAChange(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    World world;
    Scene scene(world);
    UISystem& ui = UISystem::Of(world);
    Measure(state, world, [&](std::int64_t) {
        ui.MarkChanged();
        ui.Layout();
    });
}
BENCHMARK(BM_LayoutAfterAChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

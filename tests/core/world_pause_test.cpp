// A paused world: game time stands still (no physics step, per-frame step, routine, tween or
// timed destruction moves), while input, first steps, drawing, destruction and scene loads go
// on; a pause or resume made in the input phase holds for its whole frame; a lost focus
// reaches the listeners in the next input phase.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace engine::test {
namespace {

using Strings = std::vector<std::string>;

// Notes the phases it is called in, and runs an action in the input phase.
class PhaseLog : public WorldSystem {
public:
    PhaseLog() : WorldSystem(kSystemPhases) {}
    void OnPhase(World& world, FramePhase phase) override {
        (void)world;
        phases.push_back(FramePhaseName(phase));
        if (phase == FramePhase::Input && onInput) onInput();
    }
    Strings phases;
    std::function<void()> onInput;
};

class WorldPauseTest : public TestWorld {};

TEST_F(WorldPauseTest, PausedFramesMoveNoGameTimeAndTimingsHoldInGameTime) {
    Probe* p = nullptr;
    GameObject* victim = nullptr;
    LoadNow([&](World& w) {
        p = AddProbe(w.CreateObject("P"));
        victim = &w.CreateObject("Victim");
    });
    PhaseLog& phases = world.AddSystem<PhaseLog>();
    Step();
    // Normally due in frame 31 (0.5 s) and frame 13 (0.2 s).
    p->StartRoutine(Script(p, "wait", {Seconds(0.5)}));
    world.Destroy(*victim, 0.2);
    Ref<GameObject> ref(victim);
    Step(4);  // frames 2..5
    const double time = world.time();
    const std::uint64_t steps = world.fixedStepCount();
    world.SetPaused(true);
    journal.Clear();
    phases.phases.clear();
    Step(60);  // frames 6..65
    EXPECT_EQ(time, world.time());
    EXPECT_EQ(0.0, world.deltaTimeExact());
    EXPECT_EQ(1.0 / 60.0, world.frameTime()) << "the platform's frame goes on";
    EXPECT_EQ(steps, world.fixedStepCount());
    EXPECT_EQ(Strings{}, journal.lines()) << Lines(journal.lines());
    EXPECT_TRUE(ref) << "the timed destruction waits too";
    // Of the phases systems take part in, only these two run.
    const Strings perFrame = {"input", "render"};
    ASSERT_EQ(phases.phases.size(), 60 * perFrame.size());
    EXPECT_EQ(Strings(phases.phases.begin(), phases.phases.begin() + 2), perFrame);

    world.SetPaused(false);
    journal.Clear();
    Step(7);  // frames 66..72: 0.2 s of game time counts frames 2..5 and 66..73
    EXPECT_TRUE(ref);
    Step();
    EXPECT_FALSE(ref) << "due after 12 frames of game time";
    Step(17);  // up to frame 90
    EXPECT_TRUE(journal.With("wait resumed").empty());
    Step();  // frame 91: 30 frames of game time after frame 1
    EXPECT_EQ(journal.With("wait resumed").size(), 1u) << Lines(journal.lines());
}

TEST_F(WorldPauseTest, APauseOrResumeInTheInputPhaseHoldsForTheWholeFrame) {
    Probe* p = nullptr;
    LoadNow([&](World& w) { p = AddProbe(w.CreateObject("P")); });
    PhaseLog& phases = world.AddSystem<PhaseLog>();
    Step(2);
    const double before = world.time();
    phases.onInput = [&] { world.SetPaused(true); };
    journal.Clear();
    Step();
    EXPECT_EQ(before, world.time()) << "the pausing frame takes no time";
    EXPECT_EQ(Strings{}, journal.lines()) << Lines(journal.lines());

    phases.onInput = [&] { world.SetPaused(false); };
    Step();
    EXPECT_DOUBLE_EQ(before + 1.0 / 60.0, world.time()) << "the resuming frame takes its time";
    EXPECT_EQ(journal.With("P.Update").size(), 1u) << Lines(journal.lines());
    (void)p;
}

TEST_F(WorldPauseTest, ComponentsEnabledWhilePausedTakeTheirFirstStep) {
    LoadNow([&](World&) {});
    Step();
    world.SetPaused(true);
    AddProbe(world.CreateObject("Panel"));
    journal.Clear();
    Step();
    EXPECT_EQ(journal.lines(), Strings{"2 Panel.Start"}) << Lines(journal.lines());
}

TEST_F(WorldPauseTest, ALostFocusReachesTheListenersInTheNextInputPhaseOnce) {
    Probe* p = nullptr;
    LoadNow([&](World& w) { p = AddProbe(w.CreateObject("P")); });
    Step();
    int calls = 0;
    bool heldWhenCalled = true;
    struct Listener : Component {
        std::function<void()> f;
        void Call() { f(); }
    };
    auto* listener = world.CreateObject("L").AddComponent<Listener>();
    listener->f = [&] {
        ++calls;
        heldWhenCalled = world.keyboard().Held("ArrowLeft");
    };
    world.onFocusLost.AddListener<&Listener::Call>(listener);
    world.FeedKey("ArrowLeft", true);
    Step();
    ASSERT_TRUE(world.keyboard().Held("ArrowLeft"));
    world.NotifyFocusLost();
    EXPECT_EQ(calls, 0) << "not from the platform's callback";
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(heldWhenCalled) << "no release comes after the focus went: keys let go";
    Step(3);
    EXPECT_EQ(calls, 1);
    (void)p;
}

}  // namespace
}  // namespace engine::test

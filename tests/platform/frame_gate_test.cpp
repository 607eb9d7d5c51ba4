// The frame gate: which animation frames step the world, and by how much.

#include "engine/platform/frame_gate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

struct Ticks {
    int steps = 0;
    std::vector<double> frameTimes;
    double gameTime = 0.0;
};

// Animation frames at `hz` for `seconds`, with the given jitter alternating early and late.
Ticks Drive(FrameGate& gate, double hz, double seconds, int targetFps, double jitter = 0.0) {
    Ticks run;
    const int ticks = static_cast<int>(std::lround(seconds * hz));
    for (int i = 0; i <= ticks; ++i) {
        const double now = i / hz + (i % 2 ? jitter : -jitter);
        if (auto dt = gate.Tick(now, targetFps)) {
            ++run.steps;
            run.frameTimes.push_back(*dt);
            run.gameTime += *dt;
        }
    }
    return run;
}

TEST(FrameGateTest, StepsAtTheTargetRateOnAverageWhateverTheDisplayRate) {
    struct Case {
        double hz;
        int target;
        int steps;  // in 2 s, the first step included
        double jitter;
    };
    const Case cases[] = {
        {60.0, 60, 121, 0.0},
        {60.0, 60, 121, 0.002},  // animation frames a little early or late still step
        {120.0, 60, 121, 0.0},   // every other frame
        {90.0, 60, 121, 0.0},    // two of three frames: 60 a second, not 45
        {144.0, 60, 121, 0.0},
        {120.0, 30, 61, 0.0},
        {50.0, 60, 101, 0.0},  // a slower display: every frame steps
        {30.0, 60, 61, 0.0},   // a busy phone: every frame steps, each a longer one
    };
    for (const Case& c : cases) {
        FrameGate gate;
        const Ticks run = Drive(gate, c.hz, 2.0, c.target, c.jitter);
        EXPECT_NEAR(run.steps, c.steps, 1) << c.hz << " Hz, target " << c.target;
        // Real time is neither lost nor counted twice: the steps add up to the time elapsed
        // since the first step (which counts as one target frame).
        const double lastTick = std::lround(2.0 * c.hz) / c.hz;
        EXPECT_NEAR(run.gameTime, 1.0 / c.target + lastTick, 1.0 / c.hz + 1e-9)
            << c.hz << " Hz, target " << c.target;
    }
}

TEST(FrameGateTest, TheFirstStepAndTheOneAfterAPauseLastOneFrame) {
    FrameGate gate;
    EXPECT_DOUBLE_EQ(gate.Tick(100.0, 60).value(), 1.0 / 60.0);
    EXPECT_NEAR(gate.Tick(100.0 + 1.0 / 60.0, 60).value(), 1.0 / 60.0, 1e-9);
    gate.Pause();
    EXPECT_DOUBLE_EQ(gate.Tick(160.0, 60).value(), 1.0 / 60.0) << "a minute hidden is not a frame";
    EXPECT_NEAR(gate.Tick(160.0 + 1.0 / 60.0, 60).value(), 1.0 / 60.0, 1e-9);
}

TEST(FrameGateTest, ALongFrameIsCappedAndLeavesNoBacklog) {
    FrameGate gate;
    gate.Tick(0.0, 60);
    EXPECT_DOUBLE_EQ(gate.Tick(2.0, 60).value(), FrameGate::kMaxFrameTime);
    // On a 120 Hz display after the hitch: one step per two frames again, no catching up on
    // the 2 s missed (at most the one frame right after it comes early).
    int steps = 0;
    for (int i = 1; i <= 12; ++i) steps += gate.Tick(2.0 + i / 120.0, 60).has_value();
    EXPECT_GE(steps, 6);
    EXPECT_LE(steps, 7);
}

TEST(FrameGateTest, AClockThatGoesBackDoesNotStep) {
    FrameGate gate;
    gate.Tick(10.0, 60);
    ASSERT_TRUE(gate.Tick(10.02, 60).has_value());
    EXPECT_FALSE(gate.Tick(5.0, 60).has_value());
    const std::optional<double> dt = gate.Tick(10.04, 60);
    ASSERT_TRUE(dt.has_value());
    EXPECT_NEAR(*dt, 0.02, 1e-9) << "measured from the last step, not from the odd reading";
}

}  // namespace
}  // namespace engine

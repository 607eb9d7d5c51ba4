// Frame timing of the window loop against a scripted clock: the frame times the world is
// stepped with and the waits that pace the frames.

#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

class FramePacerTest : public ::testing::Test {
protected:
    double now = 100.0;
    std::vector<double> sleeps;
    FramePacer pacer{[this] { return now; },
                     [this](double s) {
                         sleeps.push_back(s);
                         now += s;
                     }};
};

TEST_F(FramePacerTest, FrameTimesAreMeasuredAndCapped) {
    struct Step {
        const char* why;
        double advance;   // seconds the frame took before the next one begins
        double expected;  // that next frame's time
    };
    const Step steps[] = {
        {"an ordinary frame", 1.0 / 60.0, 1.0 / 60.0},
        {"a slow frame counts as it was", 0.05, 0.05},
        {"a stall is capped at a third of a second", 2.5, 1.0 / 3.0},
        {"back to normal", 0.02, 0.02},
    };
    EXPECT_DOUBLE_EQ(pacer.BeginFrame(60), 1.0 / 60.0) << "the first frame is one ordinary frame";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        now += s.advance;
        EXPECT_NEAR(pacer.BeginFrame(60), s.expected, 1e-9);
    }
}

TEST_F(FramePacerTest, AFrameAfterAPauseCountsAsOneOrdinaryFrame) {
    pacer.BeginFrame(30);
    now += 0.03;
    pacer.BeginFrame(30);
    pacer.Pause();
    now += 42.0;  // minimised for a while
    EXPECT_DOUBLE_EQ(pacer.BeginFrame(30), 1.0 / 30.0);
    now += 0.04;
    EXPECT_NEAR(pacer.BeginFrame(30), 0.04, 1e-9) << "then measured again";
}

TEST_F(FramePacerTest, WaitsUntilTheNextFrameIsDueButNeverToCatchUp) {
    pacer.BeginFrame(60);
    now += 0.004;  // a quick frame: wait out the rest of the 1/60 s
    pacer.WaitForNextFrame(60);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], 1.0 / 60.0 - 0.004, 1e-9);
    EXPECT_NEAR(pacer.BeginFrame(60), 1.0 / 60.0, 1e-9);

    now += 0.05;  // a late frame: no wait, and the next is not hurried
    pacer.WaitForNextFrame(60);
    EXPECT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(pacer.BeginFrame(60), 0.05, 1e-9);
    now += 0.001;
    pacer.WaitForNextFrame(60);
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_NEAR(sleeps[1], 1.0 / 60.0 - 0.001, 1e-9);
}

}  // namespace
}  // namespace engine

// InputSwerve driven frame by frame with a scripted pointer: the drag it reports (per frame
// or since the press, in pixels or fractions of the screen, times the sensitivity), the
// zero delta of the press frame, the silent release frame, and isPressed through a gesture.

#include "template/inputs/input_swerve.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_test_bed.h"

namespace template_utility_test {
namespace {

using Quorrin::Inputs::InputSwerve;

// The cases fill this struct by position, so the order of the fields matters: swapping the two
// flags would still compile and test something else.
struct SwerveCase {
    const char* reason;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // When true the drag is measured from the press point, otherwise from the previous frame.
    bool stableStartPosition = false;
    // When true x is divided by the screen's width and y by its height, before the sensitivity is
    // applied.
    bool lowerValuesForScreenSize = false;
    float sensitivity = 1.0f;
    std::vector<engine::PointerScriptEvent> script;
    // Frames count from 1 as in the script, so this must reach at least the last scripted event.
    std::uint64_t frames = 0;
    Reports reports;
};

TEST(InputSwerve, ReportsTheDragOfEveryHeldFrame) {
    // In the first case 108 / 1080 = 0.1, and times the sensitivity 2 this gives "0.2+0". In the
    // per-frame case the step from (300, 500) to (312, 493) gives "12+-7", and going back to x =
    // 303 gives "-9+0". With a stable start, (150 - 100) * 1.5 = 75 repeats for as long as the
    // pointer is held.
    const SwerveCase cases[] = {
        {"sensitivity 2 in fractions of a 1080x1920 screen: 108 px right in one frame",
         1080,
         1920,
         false,
         true,
         2.0f,
         {Down(1, {540, 960}), Move(2, {648, 960}), Up(3, {648, 960})},
         3,
         {{1, "0+0"}, {2, "0.2+0"}}},
        {"fractions divide y by the screen's height (1080x2340): 234 px up",
         1080,
         2340,
         false,
         true,
         2.0f,
         {Down(1, {540, 960}), Move(2, {540, 1194}), Up(3, {540, 1194})},
         3,
         {{1, "0+0"}, {2, "0+0.2"}}},
        {"a 540x960 window reports logical pixels: 54 real px are 108 logical",
         540,
         960,
         false,
         true,
         2.0f,
         {Down(1, {270, 480}), Move(2, {324, 480}), Up(3, {324, 480})},
         3,
         {{1, "0+0"}, {2, "0.2+0"}}},
        {"per-frame deltas in pixels, also while the pointer stands still",
         1080,
         1920,
         false,
         false,
         1.0f,
         {Down(1, {300, 500}), Move(2, {312, 493}), Move(3, {303, 493}), Up(6, {303, 493})},
         6,
         {{1, "0+0"}, {2, "12+-7"}, {3, "-9+0"}, {4, "0+0"}, {5, "0+0"}}},
        {"stable start: the whole displacement since the press while held still",
         1080,
         1920,
         true,
         false,
         1.5f,
         {Down(1, {100, 500}), Move(2, {150, 500}), Up(6, {150, 500})},
         6,
         {{1, "0+0"}, {2, "75+0"}, {3, "75+0"}, {4, "75+0"}, {5, "75+0"}}},
        {"stable start and fractions: 108 px then 216 px from the press",
         1080,
         1920,
         true,
         true,
         1.0f,
         {Down(1, {540, 960}), Move(2, {648, 960}), Move(3, {756, 960}), Up(4, {756, 960})},
         4,
         {{1, "0+0"}, {2, "0.1+0"}, {3, "0.2+0"}}},
        {"a move made in the release frame is not reported",
         1080,
         1920,
         false,
         false,
         1.0f,
         {Down(1, {300, 500}), Up(2, {900, 100})},
         3,
         {{1, "0+0"}}},
        {"every press starts from zero again, wherever the last gesture ended",
         1080,
         1920,
         false,
         false,
         1.0f,
         {Down(1, {300, 500}), Move(2, {333, 500}), Up(3, {333, 500}), Down(5, {800, 1500}),
          Move(6, {803, 1500}), Up(7, {803, 1500})},
         7,
         {{1, "0+0"}, {2, "33+0"}, {5, "0+0"}, {6, "3+0"}}},
        {"stable start: a new press measures from its own point",
         1080,
         1920,
         true,
         false,
         1.0f,
         {Down(1, {300, 500}), Move(2, {333, 500}), Up(3, {333, 500}), Down(5, {800, 1500}),
          Move(6, {797, 1500}), Up(7, {797, 1500})},
         7,
         {{1, "0+0"}, {2, "33+0"}, {5, "0+0"}, {6, "-3+0"}}},
        {"no press, no reports", 1080, 1920, false, false, 1.0f, {Move(1, {300, 500})}, 5, {}},
    };
    for (const SwerveCase& c : cases) {
        SCOPED_TRACE(c.reason);
        // A new bench for each case, so no press point or setting carries over from the case
        // before.
        SchemeBench<InputSwerve> bench(c.screenWidth, c.screenHeight);
        bench.scheme.stableStartPosition = c.stableStartPosition;
        bench.scheme.lowerValuesForScreenSize = c.lowerValuesForScreenSize;
        bench.scheme.sensitivity = c.sensitivity;
        bench.Run(c.script, c.frames);
        // The reports are compared with their frame numbers, so an extra report in a release or
        // idle frame fails just as a wrong value does. A pointer held still must report "0+0",
        // which is not the same as no report.
        EXPECT_EQ(bench.reports(), c.reports);
    }
}

TEST(InputSwerve, IsPressedFromThePressFrameUntilTheReleaseFrame) {
    // Frames: press 1, held 2-3, released 4, idle 5, press 6, released 7.
    SchemeBench<InputSwerve> bench;
    // Runs one frame past the last release to show that the flag stays down.
    bench.Run({Down(1, {300, 500}), Move(2, {320, 500}), Up(4, {320, 500}), Down(6, {10, 10}),
               Up(7, {10, 10})},
              8);
    // One character per frame, the first for frame 1: 111 for the press and the two held frames,
    // 00 for the release and the idle frame, 1 for the second press, 00 for its release and the
    // frame after.
    EXPECT_EQ(bench.pressed, "11100100");
}

}  // namespace
}  // namespace template_utility_test

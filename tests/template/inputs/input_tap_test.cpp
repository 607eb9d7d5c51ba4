// InputTap driven frame by frame with a scripted pointer: once per press, once per release,
// or every held frame, each report carrying the pointer position in logical pixels; and
// isPressed, which only hold mode sets and nothing clears.

#include "template/inputs/input_tap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "input_test_bed.h"

namespace template_utility_test {
namespace {

using Quorrin::Inputs::InputTap;

TEST(InputTap, EachModeReportsThePointerPositionAtItsOwnMoments) {
    // Two gestures: press 1, move 2, held 3, released at another point 4; press 7, released 8.
    const std::vector<engine::PointerScriptEvent> script = {
        Down(1, {321, 654}), Move(2, {300.5f, 123}), Up(4, {777, 1234}), Down(7, {12.25f, 34}),
        Up(8, {12.25f, 34})};
    struct Case {
        const char* reason;
        bool isHold;
        bool initializeOnUp;
        Reports reports;
        const char* pressed;  // after each frame, frame 1 first
    };
    const Case cases[] = {
        {"press mode: once per press, however long it is held",
         false,
         false,
         {{1, "321+654"}, {7, "12.25+34"}},
         "000000000"},
        {"release mode: once per release, where the pointer was let go",
         false,
         true,
         {{4, "777+1234"}, {8, "12.25+34"}},
         "000000000"},
        {"hold mode: every held frame from the press frame on, never the release frame",
         true,
         false,
         {{1, "321+654"}, {2, "300.5+123"}, {3, "300.5+123"}, {7, "12.25+34"}},
         "111111111"},
        {"hold mode ignores initializeOnUp",
         true,
         true,
         {{1, "321+654"}, {2, "300.5+123"}, {3, "300.5+123"}, {7, "12.25+34"}},
         "111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SchemeBench<InputTap> bench;
        bench.scheme.isHold = c.isHold;
        bench.scheme.initializeOnUp = c.initializeOnUp;
        bench.Run(script, 9);
        EXPECT_EQ(bench.reports(), c.reports);
        EXPECT_EQ(bench.pressed, c.pressed);
    }
}

TEST(InputTap, ReportsLogicalPixelsWhateverTheWindowSize) {
    // A 540x960 window: the middle of the screen is (540, 960) in logical pixels.
    SchemeBench<InputTap> bench(540, 960);
    bench.Run({Down(1, {270, 480}), Up(2, {270, 480})}, 2);
    EXPECT_EQ(bench.reports(), (Reports{{1, "540+960"}}));
}

}  // namespace
}  // namespace template_utility_test

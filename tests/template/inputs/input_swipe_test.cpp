// InputSwipe: the direction of a vector, the sectors of the swipe list (turned by
// addedRotation, boundaries to the earlier swipe, uncovered angles to the first, duplicate
// names), and gestures driven frame by frame with a scripted pointer in both modes: release
// mode, where the start point jumps whenever the drag reaches maxInputGap and the release
// reports the last stretch, and InitializeIfOverGap, which reports as soon as the gap is
// reached. Also isPressed through a gesture, an empty list and OnReset in mid-gesture.

#include "template/inputs/input_swipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_test_bed.h"

namespace Quorrin::Inputs {
/// Reads the scheme's private sector lookup.
struct InputSwipeAccess {
    static std::string SwipeAt(const InputSwipe& scheme, float angle) {
        const Swipe* swipe = scheme.GetSwipeInRadian(angle);
        return swipe ? swipe->swipeName : "<none>";
    }
};
}  // namespace Quorrin::Inputs

namespace template_utility_test {
namespace {

using Quorrin::Inputs::InputSwipe;
using Quorrin::Inputs::InputSwipeAccess;
using Quorrin::Inputs::Swipe;

// The order of the names is the order of the sectors. The second member is the same for every
// swipe, because the tests here tell swipes apart by name alone.
std::vector<Swipe> Named(std::initializer_list<const char*> names) {
    std::vector<Swipe> out;
    for (const char* n : names) out.push_back({n, {1.0f, 1.0f, 1.0f, 1.0f}});
    return out;
}

/// Up, Right, Down, Left turned back by 45 degrees: Up is centred on +y.
void UseCompass(InputSwipe& scheme) {
    // Four swipes span 90 degrees each, and turning back by 45 ends them at 45, 135, 225 and 315.
    // Angles past 315 lie in no sector and fall back to the first swipe, so Up has to stay first
    // in the list to cover both sides of +y.
    scheme.swipes = Named({"Up", "Right", "Down", "Left"});
    scheme.addedRotation = 45.0f;
}

TEST(InputSwipe, FindDegreeTurnsFromPlusYTowardsPlusX) {
    struct Case {
        float x, y, degrees;
    };
    // The angle grows clockwise from +y and stays non-negative, so (-1, 0) is 270 and not -90.
    // Length plays no part: (0, 250) gives the same 0 as (0, 1). The -0.0f row guards a sign trap,
    // since std::atan2(-0.0f, -1) is minus pi while the expected angle is 180.
    const Case cases[] = {
        {0, 1, 0},     {1, 0, 90},   {0, -1, 180}, {-1, 0, 270},     {1, 1, 45},  {1, -1, 135},
        {-1, -1, 225}, {-1, 1, 315}, {0, 0, 0},    {-0.0f, -1, 180}, {0, 250, 0}, {250, 0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(InputSwipe::FindDegree(c.x, c.y), c.degrees);
    }
}

// A sector ends at (index + 1) * 360 / count - addedRotation, and that end still belongs to it.
// With four swipes and a rotation of 45, Right ends at 2 * 90 - 45 = 135; with -10, Up ends at 100
// and Left at 370, past the full circle.
TEST(InputSwipe, SectorsFollowTheListTurnedByAddedRotation) {
    struct Case {
        const char* reason;
        std::vector<Swipe> swipes;
        float addedRotation;
        float angle;
        const char* expected;
    };
    const std::vector<Swipe> four = Named({"Up", "Right", "Down", "Left"});
    // In the rows with a repeated Right, the third entry resolves to the second one's sector, 90
    // to 180. Nothing then covers 180 to 270, so 200 falls back to Up, while 100 still finds
    // Right.
    const Case cases[] = {
        {"no rotation: the first sector starts at 0", four, 0, 0, "Up"},
        {"no rotation: inside the second sector", four, 0, 135, "Right"},
        {"a boundary belongs to the earlier swipe (90)", four, 0, 90, "Up"},
        {"a boundary belongs to the earlier swipe (180)", four, 0, 180, "Right"},
        {"a boundary belongs to the earlier swipe (270)", four, 0, 270, "Down"},
        {"just past a boundary", four, 0, 90.01f, "Right"},
        {"the last sector reaches 360", four, 0, 359.9f, "Left"},
        {"turned 45: 0 is Up", four, 45, 0, "Up"},
        {"turned 45: 45 is the Up/Right boundary, so Up", four, 45, 45, "Up"},
        {"turned 45: 46 is Right", four, 45, 46, "Right"},
        {"turned 45: 225 is the Down/Left boundary, so Down", four, 45, 225, "Down"},
        {"turned 45: 315 is the end of Left", four, 45, 315, "Left"},
        {"turned 45: past every sector falls back to the first (316)", four, 45, 316, "Up"},
        {"turned 45: past every sector falls back to the first (350)", four, 45, 350, "Up"},
        {"a repeated name takes the first one's sector, so its own is never reached",
         Named({"Up", "Right", "Right", "Left"}), 0, 200, "Up"},
        {"the repeated name still answers in the first one's sector",
         Named({"Up", "Right", "Right", "Left"}), 0, 100, "Right"},
        {"three swipes share 120 degrees each", Named({"A", "B", "C"}), 0, 240, "B"},
        {"a single swipe covers the whole circle", Named({"Any"}), 0, 300, "Any"},
        {"a negative rotation turns forward: Up covers 10 to 100", four, -10, 50, "Up"},
        {"a negative rotation: 101 is Right", four, -10, 101, "Right"},
        {"a negative rotation: Left reaches past 360", four, -10, 359, "Left"},
        {"a negative rotation leaves 0 to 10 to the first swipe", four, -10, 5, "Up"},
        {"an empty list gives no swipe", {}, 0, 90, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A world per row gives a newly created scheme each time, so a row depends on just the two
        // members set below.
        engine::World world;
        auto& scheme = world.CreateAsset<InputSwipe>("data/Swipe");
        scheme.swipes = c.swipes;
        scheme.addedRotation = c.addedRotation;
        EXPECT_EQ(InputSwipeAccess::SwipeAt(scheme, c.angle), c.expected);
    }
}

struct GestureCase {
    const char* reason;
    std::vector<engine::PointerScriptEvent> script;
    // Lies past the last script event in every row, so that a report coming a frame late, or a
    // second one, would be seen.
    std::uint64_t frames;
    Reports reports;
};

void RunGestures(bool initializeIfOverGap, const std::vector<GestureCase>& cases) {
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.reason);
        SchemeBench<InputSwipe> bench;
        UseCompass(bench.scheme);
        // The bench's default screen of 1080 by 1920 makes real and logical pixels equal, so the
        // distances in the scripts can be held directly against these two gaps.
        bench.scheme.minInputGap = 50.0f;
        bench.scheme.maxInputGap = 400.0f;
        bench.scheme.InitializeIfOverGap = initializeIfOverGap;
        bench.Run(c.script, c.frames);
        EXPECT_EQ(bench.reports(), c.reports);
    }
}

// Each held frame measures from the start point to the pointer, and the release judges the last
// measurement instead of taking a new one. In the 500 px drag, forty moves of 10 px reach (300,
// 600) in frame 41; the start then jumps there, ten moves right give (100, 0) by frame 51, and
// frame 52 reports 90 degrees, Right. In the last row the delta is (-17, 98), at roughly 350
// degrees, beyond Left's end at 315.
TEST(InputSwipe, ReleaseModeReportsTheLastStretchAtRelease) {
    // minInputGap 50, maxInputGap 400, the compass (Up centred on +y).
    RunGestures(false,
                {
                    {"120 px up, released: the direction at angle 0",
                     {Down(1, {540, 500}), Move(2, {540, 620}), Up(3, {540, 620})},
                     4,
                     {{3, "Up"}}},
                    {"three gestures right, down and left, one report each",
                     {Down(1, {540, 900}), Move(2, {660, 900}), Up(3, {660, 900}),
                      Down(5, {540, 900}), Move(6, {540, 780}), Up(7, {540, 780}),
                      Down(9, {540, 900}), Move(10, {420, 900}), Up(11, {420, 900})},
                     12,
                     {{3, "Right"}, {7, "Down"}, {11, "Left"}}},
                    {"30 px: shorter than minInputGap, nothing",
                     {Down(1, {540, 500}), Move(2, {540, 530}), Up(3, {540, 530})},
                     4,
                     {}},
                    {"exactly minInputGap is a swipe",
                     {Down(1, {540, 500}), Move(2, {540, 550}), Up(3, {540, 550})},
                     4,
                     {{3, "Up"}}},
                    {"no report while the pointer is held, however long",
                     Script({{Down(1, {300, 200})}, Drag(2, {300, 200}, {0, 10}, 30)}),
                     40,
                     {}},
                    {"a slow 500 px drag: the start jumps at 400 px up, the last 100 px go right",
                     Script({{Down(1, {300, 200})},
                             Drag(2, {300, 200}, {0, 10}, 40),
                             Drag(42, {300, 600}, {10, 0}, 10),
                             {Up(52, {400, 600})}}),
                     53,
                     {{52, "Right"}}},
                    {"a slow drag whose stretch after the jump is only 30 px: nothing",
                     Script({{Down(1, {300, 200})},
                             Drag(2, {300, 200}, {0, 10}, 40),
                             Drag(42, {300, 600}, {10, 0}, 3),
                             {Up(45, {330, 600})}}),
                     46,
                     {}},
                    {"the last held frame reaches 400 px: its delta is taken before the jump",
                     {Down(1, {300, 200}), Move(2, {300, 600}), Up(3, {300, 600})},
                     4,
                     {{3, "Up"}}},
                    {"a frame held still after the jump measures nothing",
                     {Down(1, {300, 200}), Move(2, {300, 600}), Up(4, {300, 600})},
                     5,
                     {}},
                    {"a move in the release frame does not count",
                     {Down(1, {300, 500}), Move(2, {300, 530}), Up(3, {300, 900})},
                     4,
                     {}},
                    {"a press at the screen point (0, 0) leaves no start point for the release",
                     {Down(1, {0, 0}), Move(2, {0, 120}), Up(3, {0, 120})},
                     4,
                     {}},
                    {"45 degrees is on the Up/Right boundary: Up",
                     {Down(1, {300, 500}), Move(2, {400, 600}), Up(3, {400, 600})},
                     4,
                     {{3, "Up"}}},
                    {"315 degrees is the end of Left",
                     {Down(1, {300, 500}), Move(2, {200, 600}), Up(3, {200, 600})},
                     4,
                     {{3, "Left"}}},
                    {"about 350 degrees lies past Left and falls back to Up",
                     {Down(1, {300, 500}), Move(2, {283, 598}), Up(3, {283, 598})},
                     4,
                     {{3, "Up"}}},
                });
}

// The n-th move of the drag happens in frame n + 1, so 400 px are reached in frame 41. After its
// report the gesture is spent until a new press. In the last row the second press starts at (100,
// 500), is 500 px away in frame 6 and reports Right; frame 7, at 800 px, stays silent.
TEST(InputSwipe, InitializeIfOverGapReportsInTheFrameTheGapIsReached) {
    RunGestures(true, {
                          {"a slow drag up reports at 400 px, then nothing, not at release either",
                           Script({{Down(1, {300, 200})},
                                   Drag(2, {300, 200}, {0, 10}, 40),
                                   Drag(42, {300, 600}, {10, 0}, 10),
                                   {Up(52, {400, 600})}}),
                           53,
                           {{41, "Up"}}},
                          {"released short of the gap: nothing",
                           {Down(1, {540, 500}), Move(2, {540, 620}), Up(3, {540, 620})},
                           4,
                           {}},
                          {"each press may report once",
                           {Down(1, {540, 500}), Move(2, {540, 950}), Up(3, {540, 950}),
                            Down(5, {100, 500}), Move(6, {600, 500}), Move(7, {900, 500}),
                            Up(8, {900, 500})},
                           9,
                           {{2, "Up"}, {6, "Right"}}},
                      });
}

// isPressed follows the scheme's own state and not the pointer. Over-gap mode clears it at 400 px
// with the pointer still down, while a release that falls short, or one whose start point was (0,
// 0), leaves it set.
TEST(InputSwipe, IsPressedThroughAGesture) {
    struct Case {
        const char* reason;
        bool initializeIfOverGap;
        std::vector<engine::PointerScriptEvent> script;
        std::uint64_t frames;
        const char* pressed;  // after each frame, frame 1 first
    };
    // In the first over-gap row the pointer is 120 px from the start in frame 2 and 400 px in
    // frame 3, so the third character is the first 0, two frames before the release.
    const Case cases[] = {
        {"release mode: press, hold, release",
         false,
         {Down(1, {540, 500}), Move(2, {540, 620}), Up(3, {540, 620})},
         4,
         "1100"},
        {"release mode: a short drag clears it at release too",
         false,
         {Down(1, {540, 500}), Move(2, {540, 510}), Up(3, {540, 510})},
         4,
         "1100"},
        {"release mode: still pressed after the start point jumps",
         false,
         {Down(1, {300, 200}), Move(2, {300, 600}), Move(3, {300, 700}), Up(4, {300, 700})},
         5,
         "11100"},
        {"release mode from (0, 0): the release sees no start point and leaves it set",
         false,
         {Down(1, {0, 0}), Move(2, {0, 120}), Up(3, {0, 120})},
         4,
         "1111"},
        {"over-gap mode: cleared in the frame the gap is reached",
         true,
         {Down(1, {300, 200}), Move(2, {300, 320}), Move(3, {300, 600}), Move(4, {300, 700}),
          Up(5, {300, 700})},
         6,
         "110000"},
        {"over-gap mode: a release short of the gap leaves it set",
         true,
         {Down(1, {540, 500}), Move(2, {540, 620}), Up(3, {540, 620})},
         4,
         "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SchemeBench<InputSwipe> bench;
        UseCompass(bench.scheme);
        bench.scheme.minInputGap = 50.0f;
        bench.scheme.maxInputGap = 400.0f;
        bench.scheme.InitializeIfOverGap = c.initializeIfOverGap;
        bench.Run(c.script, c.frames);
        EXPECT_EQ(bench.pressed, c.pressed);
    }
}

// The pointer is 120 px from the start in frame 2 and 500 px in frame 3. Finding no swipe
// suppresses the report alone: isPressed is still cleared, in frame 3 when the gap is reached or
// in frame 4 at the release.
TEST(InputSwipe, AnEmptyListReportsNothingInEitherMode) {
    for (bool overGap : {false, true}) {
        SCOPED_TRACE(overGap ? "over-gap mode" : "release mode");
        SchemeBench<InputSwipe> bench;
        bench.scheme.minInputGap = 50.0f;
        bench.scheme.maxInputGap = 400.0f;
        bench.scheme.InitializeIfOverGap = overGap;
        bench.Run(
            {Down(1, {300, 200}), Move(2, {300, 320}), Move(3, {300, 700}), Up(4, {300, 700})}, 5);
        EXPECT_THAT(bench.reports(), ::testing::IsEmpty());
        EXPECT_EQ(bench.pressed, overGap ? "11000" : "11100");
    }
}

// The reset falls between the last held frame and the release, so the report uses a delta measured
// before it and goes to a listener added after it.
TEST(InputSwipe, OnResetInMidGestureSendsLaterReportsToTheNewList) {
    SchemeBench<InputSwipe> bench;
    UseCompass(bench.scheme);
    bench.scheme.minInputGap = 50.0f;
    bench.scheme.maxInputGap = 400.0f;
    int designerCalls = 0;
    // This entry and the bench's recorder are both subscribed before the reset, one as a callable
    // and one as a method listener; neither may hear the release.
    bench.scheme.OnInput.AddEntry(bench.recorder, "designer entry",
                                  [&](engine::Handled&, const std::string&) { ++designerCalls; });

    bench.Run({Down(1, {540, 500}), Move(2, {540, 620})}, 2);
    bench.scheme.OnReset();
    // A listener that subscribes after the reset, on an object of its own.
    auto* later = bench.world.CreateObject("Later Listener").AddComponent<ReportRecorder>();
    bench.scheme.OnInput.AddListener<&ReportRecorder::Hear>(later);
    // Frame numbers go on from the first run: two frames are done, so this call steps once,
    // through frame 3.
    bench.Run({Up(3, {540, 620})}, 3);

    // The gesture went on (start point, delta, canGet kept); only the listeners changed.
    EXPECT_EQ(later->heard, (Reports{{3, "Up"}}));
    EXPECT_THAT(bench.reports(), ::testing::IsEmpty());
    EXPECT_EQ(designerCalls, 0);
    // Both runs append to the same string; the final 0 shows that the release was still handled
    // after the reset.
    EXPECT_EQ(bench.pressed, "110");
}

}  // namespace
}  // namespace template_utility_test

// The primary pointer from mouse and touch events, as the world is fed it once per frame.

#include "engine/platform/pointer_tracker.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

::testing::AssertionResult Is(const PointerTracker::Sample& s, bool pressed, glm::vec2 at) {
    if (s.pressed == pressed && s.position == at) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sample " << (s.pressed ? "pressed" : "up") << " at ("
                                         << s.position.x << ", " << s.position.y << ")";
}

TEST(PointerTrackerTest, TheMouseButtonPressesMovesAndReleases) {
    PointerTracker p;
    p.MouseMove({10, 20});
    EXPECT_TRUE(Is(p.TakeSample(), false, {10, 20})) << "hovering moves the position";
    p.MouseDown({30, 40});
    EXPECT_TRUE(Is(p.TakeSample(), true, {30, 40}));
    p.MouseMove({35, 45});
    EXPECT_TRUE(Is(p.TakeSample(), true, {35, 45}));
    p.MouseUp({50, 60});
    EXPECT_TRUE(Is(p.TakeSample(), false, {50, 60})) << "the position is kept after release";
    EXPECT_TRUE(Is(p.TakeSample(), false, {50, 60}));
}

TEST(PointerTrackerTest, ATapBetweenTwoFramesIsNotLost) {
    PointerTracker p;
    p.FingerDown(7, {100, 200});
    p.FingerUp(7, {101, 201});
    EXPECT_TRUE(Is(p.TakeSample(), true, {101, 201})) << "down for one frame";
    EXPECT_TRUE(Is(p.TakeSample(), false, {101, 201})) << "then up";
}

TEST(PointerTrackerTest, WhicheverGoesDownFirstOwnsThePointer) {
    PointerTracker p;
    p.FingerDown(1, {10, 10});
    p.FingerDown(2, {500, 500});  // a second finger
    p.MouseDown({900, 900});      // the mouse meanwhile
    p.FingerMove(2, {600, 600});
    p.MouseMove({800, 800});
    EXPECT_TRUE(Is(p.TakeSample(), true, {10, 10}));
    p.FingerMove(1, {20, 20});
    p.FingerUp(2, {600, 600});  // the other finger lifting changes nothing
    EXPECT_TRUE(Is(p.TakeSample(), true, {20, 20}));
    p.FingerUp(1, {25, 25});
    EXPECT_TRUE(Is(p.TakeSample(), false, {25, 25}));
    p.MouseUp({800, 800});  // the mouse's release of a press it never owned
    EXPECT_TRUE(Is(p.TakeSample(), false, {25, 25}));

    p.MouseDown({300, 300});
    p.FingerDown(3, {1, 1});
    p.FingerMove(3, {2, 2});
    EXPECT_TRUE(Is(p.TakeSample(), true, {300, 300})) << "a touch during a mouse press is ignored";
}

TEST(PointerTrackerTest, CancelLetsGoOfAPress) {
    PointerTracker p;
    p.MouseDown({5, 5});
    EXPECT_TRUE(Is(p.TakeSample(), true, {5, 5}));
    p.Cancel();
    EXPECT_TRUE(Is(p.TakeSample(), false, {5, 5}));
    p.MouseUp({6, 6});  // the release that follows belongs to no press
    EXPECT_TRUE(Is(p.TakeSample(), false, {5, 5}));
}

}  // namespace
}  // namespace engine

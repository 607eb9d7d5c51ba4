// Swerve steering: the forward rig's chase of the back rig, the kick, the drag and the lane
// limits of every clamp state, frame by frame at 1/60 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "dog_rig.h"

namespace game_test {
namespace {

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

class PlayerSwerveTest : public DogRigTest {
protected:
    PlayerSwerve& swerve() { return *rig.swerve; }
};

// Back rig held at x = 2, forward rig at 0 with no speed, pull 100 and cap 10, no finger.
TEST_F(PlayerSwerveTest, WorkedChaseFrameByFrame) {
    struct Row {
        int frame;
        float speed;  // after the speed clamp
        float x;      // forward rig; kNone: not checked
        float pull;   // lerpDecreaseValue
        float cap;    // clampValue
    };
    // One frame a line.
    // clang-format off
    const Row rows[] = {
        {1, 1.667f, kNone, 100.0f, 10.0f},
        {2, 3.333f, kNone, 100.0f, 10.0f},
        {3, 5.0f, kNone, 100.0f, 10.0f},
        {4, 6.667f, kNone, 100.0f, 10.0f},
        {5, 8.333f, kNone, 100.0f, 10.0f},
        {6, 10.0f, 0.583f, 100.0f, 10.0f},     // at the cap
        {14, 10.0f, 1.917f, 100.0f, 10.0f},    // still behind the back rig
        {15, 10.0f, 2.083f, 100.0f, 10.0f},    // passes it
        {16, 8.333f, kNone, 98.333f, 9.333f},  // first decay: moving away
        {21, 0.417f, 2.516f, 90.0f, 6.0f},     // the farthest point
        {22, -1.083f, kNone, 90.0f, 6.0f},     // turned back: no decay towards the back rig
    };
    // clang-format on
    rig.settings->state = CharacterState::Play;
    SetX(rig.backRig, 2.0f);
    swerve().lerpDecreaseValue = 100.0f;

    for (const Row& r : rows) {
        while (Frame() < static_cast<std::uint64_t>(r.frame)) {
            Step();
            if (Frame() <= 15) {
                // No decay while the forward rig closes in.
                EXPECT_EQ(100.0f, swerve().lerpDecreaseValue) << "frame " << Frame();
                EXPECT_EQ(10.0f, swerve().clampValue) << "frame " << Frame();
            }
        }
        SCOPED_TRACE("frame " + std::to_string(r.frame));
        EXPECT_NEAR(r.speed, swerve().lerpSpeed, 1e-3f);
        if (!std::isnan(r.x)) {
            EXPECT_NEAR(r.x, X(rig.forwardRig), 1e-3f);
        }
        EXPECT_NEAR(r.pull, swerve().lerpDecreaseValue, 1e-3f);
        EXPECT_NEAR(r.cap, swerve().clampValue, 1e-3f);
        EXPECT_EQ(2.0f, X(rig.backRig));
        if (r.frame == 14) {
            EXPECT_LT(X(rig.forwardRig), 2.0f);
        }
    }
}

// A drag of more than 100 pixels from the anchor kicks the forward rig towards the back rig
// in the frame after the drag is stored. Smoothing is off, so the back rig stays at 1.
TEST_F(PlayerSwerveTest, KickAfterADragOfMoreThanAHundredPixels) {
    struct Case {
        const char* why;
        float drag;
        float forwardX;
        float lerpValue;
        bool kick;
        float speed;  // after the kick frame
        float cap;
    };
    const Case cases[] = {
        {"101 right, forward rig left of the back rig", 101.0f, 0.0f, 9.0f, true, 9.0f, 15.0f},
        {"101 right, forward rig right of it", 101.0f, 2.0f, 9.0f, true, -9.0f, 15.0f},
        {"101 right, rigs aligned: no speed, and the alignment resets the cap", 101.0f, 1.0f, 9.0f,
         true, 0.0f, 10.0f},
        {"101 left: the kick points at the back rig, not along the drag", -101.0f, 0.0f, 9.0f, true,
         9.0f, 15.0f},
        {"a kick above the cap is capped in the same frame", 101.0f, 0.0f, 20.0f, true, 15.0f,
         15.0f},
        {"exactly 100 right: no kick, three frames of pull", 100.0f, 0.0f, 9.0f, false, 5.0f,
         10.0f},
        {"exactly 100 left: no kick", -100.0f, 0.0f, 9.0f, false, 5.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rig.settings->state = CharacterState::Play;
        swerve()._swerveSmoothness = 0.0f;
        swerve().lerpValue = c.lerpValue;
        swerve().lerpSpeed = 0.0f;
        swerve().lerpDecreaseValue = 100.0f;
        swerve().clampValue = 10.0f;
        SetX(rig.backRig, 1.0f);
        SetX(rig.forwardRig, c.forwardX);

        Press(500.0f);
        Step();
        MoveTo(500.0f + c.drag);
        Step();  // the drag is stored
        EXPECT_EQ(500.0f, swerve().firstPos().x) << "no kick in the frame of the drag";
        Step();  // the frame after
        const float anchor = c.kick ? 500.0f + c.drag : 500.0f;
        EXPECT_EQ(anchor, swerve().firstPos().x);
        EXPECT_EQ(600.0f, swerve().firstPos().y);
        EXPECT_NEAR(c.speed, swerve().lerpSpeed, 1e-4f);
        EXPECT_EQ(c.cap, swerve().clampValue);
        EXPECT_EQ(100.0f, swerve().lerpDecreaseValue);
        Step();
        EXPECT_EQ(anchor, swerve().firstPos().x) << "one kick only";
        Release();
        Step();
    }
}

// Screen 1080 logical pixels wide, _swerveSpeed 10, one frame's drag of 54 pixels: the
// target is half a unit away and smoothing applies dt × _swerveSmoothness of it.
TEST_F(PlayerSwerveTest, DragArithmetic) {
    struct Case {
        const char* why;
        int screenWidth;  // real pixels; the logical screen stays 1080 wide
        float drag;       // real pixels
        float smoothness;
        float moved;
    };
    const Case cases[] = {
        {"a third of the half unit at smoothness 20", 1080, 54.0f, 20.0f, 0.5f * 20.0f / 60.0f},
        {"the whole half unit once dt × smoothness reaches 1", 1080, 54.0f, 60.0f, 0.5f},
        {"never more than the whole drag", 1080, 54.0f, 120.0f, 0.5f},
        {"measured in logical pixels on a half-size screen", 540, 27.0f, 20.0f,
         0.5f * 20.0f / 60.0f},
        {"press and hold without moving", 1080, 0.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        driver->SetScreen(c.screenWidth, c.screenWidth * 16 / 9);
        swerve()._swerveSpeed = 10.0f;
        swerve()._swerveSmoothness = c.smoothness;
        SetX(rig.backRig, 0.0f);
        SetX(rig.forwardRig, 0.0f);
        const float start = static_cast<float>(c.screenWidth) / 2.0f;

        Press(start);
        Step();
        EXPECT_EQ(0.0f, X(rig.backRig)) << "no drag in the frame of the press";
        MoveTo(start + c.drag);
        Step();
        EXPECT_NEAR(c.moved, X(rig.backRig), 1e-5f);
        Step(3);  // held still: what smoothing left out is not applied later
        EXPECT_NEAR(c.moved, X(rig.backRig), 1e-5f);
        EXPECT_EQ(0.0f, swerve()._deltaPos.x) << "held still, the frame's drag is zero";
        Release();
        Step();
        rig.settings->state = CharacterState::Idle;
    }
}

// The same finger motion, 300 pixels to the right over half a second, at four frame rates:
// by the frame time's rule the dog travels in proportion to the frame time; frame-rate
// independent, the same distance at every rate (each frame applies 18 / 60 of its drag).
TEST_F(PlayerSwerveTest, FrameRateIndependentDragTravelsAlikeAtEveryFrameRate) {
    constexpr float kDrag = 300.0f, kSmoothness = 18.0f, kSpeed = 10.0f;
    for (bool independent : {false, true}) {
        for (int rate : {30, 60, 90, 120}) {
            SCOPED_TRACE(std::to_string(rate) + (independent ? " fps, independent" : " fps"));
            const double dt = 1.0 / rate;
            driver = std::make_unique<engine::HeadlessDriver>(*world, dt);
            swerve()._swerveSpeed = kSpeed;
            swerve()._swerveSmoothness = kSmoothness;
            swerve().frameRateIndependent = independent;
            rig.settings->state = CharacterState::End;  // the drag alone, no rig follow
            SetX(rig.backRig, 0.0f);
            SetX(rig.forwardRig, 0.0f);
            Press(390.0f);
            Step();
            const int frames = rate / 2;
            for (int i = 1; i <= frames; ++i) {
                MoveTo(390.0f + kDrag * static_cast<float>(i) / static_cast<float>(frames));
                Step();
            }
            Release();
            Step();
            const float fraction = independent
                                       ? kSmoothness / 60.0f
                                       : std::min(1.0f, static_cast<float>(dt) * kSmoothness);
            EXPECT_NEAR(kSpeed * kDrag / 1080.0f * fraction, X(rig.backRig), 1e-4f);
        }
    }
}

// Part B alone (a finished run: no rig follow): a hard drag in each clamp state, or none.
TEST_F(PlayerSwerveTest, LaneLimitsOfEveryClampState) {
    struct Case {
        const char* why;
        ClampState clamp;
        float startX;
        float drag;  // pixels; 0: the finger is not on the screen
        float endX;
    };
    const Case cases[] = {
        {"open track, right", ClampState::OnRunning, 0.0f, 540.0f, 5.0f},
        {"open track, left", ClampState::OnRunning, 0.0f, -540.0f, -5.0f},
        {"left exit, right", ClampState::OutTunnelLeft, -3.0f, 540.0f, -2.5f},
        {"left exit, left", ClampState::OutTunnelLeft, -3.0f, -540.0f, -5.3f},
        {"right exit, left", ClampState::OutTunnelRight, 3.0f, -540.0f, 2.5f},
        {"right exit, right", ClampState::OutTunnelRight, 3.0f, 540.0f, 5.3f},
        {"big right exit, left", ClampState::OutTunnelBigRight, 0.0f, -540.0f, -0.5f},
        {"big right exit, right", ClampState::OutTunnelBigRight, 0.0f, 540.0f, 5.3f},
        {"big left exit, left", ClampState::OutTunnelBigLeft, 0.0f, -540.0f, -5.3f},
        {"big left exit, right", ClampState::OutTunnelBigLeft, 0.0f, 540.0f, 0.5f},
        {"entering the right exit from the middle, no finger", ClampState::OutTunnelRight, 0.0f,
         0.0f, 2.5f},
        {"entering the left exit from the middle, no finger", ClampState::OutTunnelLeft, 0.0f, 0.0f,
         -2.5f},
        {"in a tunnel the drag does nothing", ClampState::InTunnels, 1.0f, 540.0f, 1.0f},
        {"in a tunnel nothing limits the rig either", ClampState::InTunnels, 7.0f, -540.0f, 7.0f},
        {"a left hand holds the steering", ClampState::HandLeft, 1.0f, 540.0f, 1.0f},
        {"a right hand holds the steering", ClampState::HandRight, 1.0f, -540.0f, 1.0f},
    };
    rig.settings->state = CharacterState::End;
    swerve()._swerveSpeed = 14.0f;
    swerve()._swerveSmoothness = 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rig.settings->_clampState = c.clamp;
        SetX(rig.backRig, c.startX);
        SetX(rig.forwardRig, 0.0f);
        if (c.drag != 0.0f) Press(540.0f);
        Step();
        if (c.drag != 0.0f) MoveTo(540.0f + c.drag);
        Step();
        EXPECT_NEAR(c.endX, X(rig.backRig), 1e-6f);
        EXPECT_EQ(0.0f, X(rig.forwardRig)) << "no rig follow after the finish";
        Release();
        Step();
    }
}

TEST_F(PlayerSwerveTest, WhileRunningAnExitsOuterReachIsBroughtBackToTheTrackNextFrame) {
    rig.settings->state = CharacterState::Play;
    rig.settings->_clampState = ClampState::OutTunnelRight;
    swerve()._swerveSmoothness = 60.0f;
    SetX(rig.backRig, 4.0f);
    SetX(rig.forwardRig, 4.0f);
    Press(540.0f);
    Step();
    MoveTo(1000.0f);
    Step();
    EXPECT_NEAR(5.3f, X(rig.backRig), 1e-6f) << "the exit's limit at the end of the drag frame";
    Step();  // held still
    EXPECT_NEAR(5.0f, X(rig.backRig), 1e-6f) << "the rig follow's limit, before this frame's drag";
}

// Outside Play the drag still moves the back rig; the forward rig and its speed stay.
TEST_F(PlayerSwerveTest, DragInputRunsInEveryStateButTheRigFollowOnlyInPlay) {
    const CharacterState states[] = {CharacterState::Idle, CharacterState::Lose,
                                     CharacterState::End};
    rig.movement->SetEnabled(false);  // keeps Idle through the press
    swerve()._swerveSpeed = 10.0f;
    swerve()._swerveSmoothness = 60.0f;
    for (CharacterState state : states) {
        SCOPED_TRACE(static_cast<int>(state));
        rig.settings->state = state;
        SetX(rig.backRig, 0.0f);
        SetX(rig.forwardRig, -1.0f);
        swerve().lerpSpeed = 3.0f;
        Press(540.0f);
        Step();
        MoveTo(648.0f);  // a tenth of the screen: one unit at _swerveSpeed 10
        Step();
        EXPECT_NEAR(1.0f, X(rig.backRig), 1e-5f);
        EXPECT_EQ(-1.0f, X(rig.forwardRig));
        EXPECT_EQ(3.0f, swerve().lerpSpeed);
        EXPECT_EQ(state, rig.settings->state);
        Release();
        Step();
    }
}

// One frame of the chase from a given start, without a finger: the speed clamp's two tests,
// the glide once the pull is gone, and the reset when the rigs line up.
TEST_F(PlayerSwerveTest, OneFrameOfTheChase) {
    struct Case {
        const char* why;
        double frameTime;
        float forwardX, backX, speed, pull, cap;
        float speedAfter, forwardXAfter, pullAfter, capAfter;
    };
    const Case cases[] = {
        {"a speed above the cap comes down to it", kFrame, 0.0f, 3.0f, 12.0f, 60.0f, 10.0f, 10.0f,
         10.0f / 60.0f, 60.0f, 10.0f},
        {"a speed below minus the cap comes up to it", kFrame, 3.0f, 0.0f, -12.0f, 60.0f, 10.0f,
         -10.0f, 3.0f - 10.0f / 60.0f, 60.0f, 10.0f},
        {"a negative cap turns every speed into minus the cap", kFrame, 0.0f, 3.0f, 5.0f, 60.0f,
         -2.0f, 2.0f, 2.0f / 60.0f, 60.0f, -2.0f},
        {"no pull left: the forward rig glides at rate 2 whatever its speed", kFrame, 0.0f, 3.0f,
         7.0f, 0.0f, 10.0f, 7.0f, 0.1f, 0.0f, 10.0f},
        {"a long frame glides all the way", 0.6, 0.0f, 3.0f, 7.0f, -5.0f, 10.0f, 4.0f, 3.0f, -5.0f,
         10.0f},
        {"rigs lined up: pull and cap reset, nothing moves", kFrame, 2.0f, 2.0f, 2.0f, 30.0f, 3.0f,
         2.0f, 2.0f, 100.0f, 10.0f},
    };
    rig.settings->state = CharacterState::Play;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetX(rig.forwardRig, c.forwardX);
        SetX(rig.backRig, c.backX);
        swerve().lerpSpeed = c.speed;
        swerve().lerpDecreaseValue = c.pull;
        swerve().clampValue = c.cap;
        engine::HeadlessDriver once(*world, c.frameTime);
        once.Step();
        EXPECT_NEAR(c.speedAfter, swerve().lerpSpeed, 1e-5f);
        EXPECT_NEAR(c.forwardXAfter, X(rig.forwardRig), 1e-5f);
        EXPECT_NEAR(c.pullAfter, swerve().lerpDecreaseValue, 1e-5f);
        EXPECT_NEAR(c.capAfter, swerve().clampValue, 1e-5f);
        EXPECT_EQ(c.backX, X(rig.backRig));
    }
}

}  // namespace
}  // namespace game_test

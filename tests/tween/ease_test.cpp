// Easing curves: each enum value reaches the right tweeny curve, and designer names in both
// spellings find it.

#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

// Checks the easing functions from a table with one row per curve family, so a swapped enum value
// shows up as a wrong number. The first test compares the In curve with a known value and derives
// Out and InOut from it. The others cover the limits on progress and the lookup by name.
struct Family {
    const char* name;
    Ease in, out, inOut;
    float inAtHalf;        // the In curve at t = 0.5, from its textbook formula
    bool inOutIsScaledIn;  // InOut(t) = In(2t) / 2 for t < 0.5
};

const float kPi = 3.14159265358979f;

// Back at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975. Bounce is 1 - Out(0.5) = 1 -
// 0.765625.
const Family kFamilies[] = {
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, 0.25f, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, 0.125f, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, 0.0625f, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, 0.03125f, true},
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, 1.0f - std::cos(kPi / 4.0f), true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, 0.03125f, true},  // 2^(10(t-1))
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, 1.0f - std::sqrt(0.75f), true},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, 0.234375f, true},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, -0.015625f, false},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, -0.0876975f, false},  // s = 1.70158
};

TEST(Ease, EachFamilyIsWiredToItsOwnCurveInOutAndInOut) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        EXPECT_NEAR(f.inAtHalf, ApplyEase(f.in, 0.5f), 1e-5f);
        // Out mirrors In: Out(t) = 1 - In(1 - t).
        for (float t : {0.1f, 0.3f, 0.8f}) {
            // For Quad at t = 0.3 this is 1 - 0.7 * 0.7 = 0.51.
            EXPECT_NEAR(1.0f - ApplyEase(f.in, 1.0f - t), ApplyEase(f.out, t), 1e-4f) << t;
        }
        if (f.inOutIsScaledIn) {
            EXPECT_NEAR(ApplyEase(f.in, 0.5f) / 2.0f, ApplyEase(f.inOut, 0.25f), 1e-5f);
        }
        // The ends, within the thousandth the exponential curves leave at their flat end.
        for (Ease e : {f.in, f.out, f.inOut}) {
            // Expo starts at 2^-10, about 0.00098, which just fits the tolerance.
            EXPECT_NEAR(0.0f, ApplyEase(e, 0.0f), 1e-3f) << EaseName(e);
            EXPECT_NEAR(1.0f, ApplyEase(e, 1.0f), 1e-3f) << EaseName(e);
        }
    }
    EXPECT_FLOAT_EQ(0.3f, ApplyEase(Ease::Linear, 0.3f));
}

TEST(Ease, ProgressOutsideTheTweenIsLimited) {
    EXPECT_EQ(0.0f, ApplyEase(Ease::Linear, -2.0f));
    // Without the limit, OutQuad at 3 would give 1 - (1 - 3)^2 = -3.
    EXPECT_EQ(1.0f, ApplyEase(Ease::OutQuad, 3.0f));
}

TEST(Ease, DesignerNamesFindEveryEaseInBothSpellings) {
    for (int i = 0; i < kEaseCount; ++i) {
        // The cast relies on the enum values running from 0 to kEaseCount - 1 without gaps.
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(e, EaseFromName(EaseName(e))) << EaseName(e);
        EXPECT_EQ(e, EaseFromName(EaseTweenyName(e))) << EaseTweenyName(e);
    }
    struct Case {
        const char* name;
        Ease ease;
    };
    // Literal spellings pin the names themselves; the loop above would also pass if a name were
    // wrong in both directions.
    const Case spelled[] = {{"Linear", Ease::Linear},        {"InSine", Ease::InSine},
                            {"OutQuad", Ease::OutQuad},      {"InOutCubic", Ease::InOutCubic},
                            {"OutBounce", Ease::OutBounce},  {"sinusoidalIn", Ease::InSine},
                            {"quadraticOut", Ease::OutQuad}, {"backInOut", Ease::InOutBack}};
    for (const Case& c : spelled) EXPECT_EQ(c.ease, EaseFromName(c.name)) << c.name;
    // Matching is exact in case and length, and an unknown name gives an empty optional, not a
    // default ease.
    for (const char* bad : {"", "outquad", "OutQuadratic", "Default"}) {
        EXPECT_FALSE(EaseFromName(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace engine

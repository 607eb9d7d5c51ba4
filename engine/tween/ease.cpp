/*
 * Maps a tween's linear progress onto an eased one and translates eases to and from their text
 * names. ApplyEase hands the progress to the tweeny curve that belongs to the enum value. The name
 * functions share one table, kEases, whose row number is the enum's numeric value, so a lookup by
 * ease is an index and a lookup by name is a scan that casts the row number back. Nothing here
 * keeps state between calls.
 */
#include "engine/tween/ease.h"

#include <algorithm>

// g++ 12 needs <cstdint> ahead of tweeny, which uses the fixed-width types unqualified.
#include <tweeny/tweeny.h>
#include <cstdint>

namespace engine {

namespace {

// One row holds both spellings of an ease. The array is sized by kEaseCount, so an enumerator
// added without its row shifts the later names or leaves a null name at the end, which
// EaseFromName would then compare against.
struct EaseInfo {
    const char* name;
    const char* tweenyName;
};

// Indexed by Ease; the order matches the enum.
// clang-format off: one family a line
constexpr EaseInfo kEases[kEaseCount] = {
    {"Linear", "linear"},
    {"InQuad", "quadraticIn"},
    {"OutQuad", "quadraticOut"},
    {"InOutQuad", "quadraticInOut"},
    {"InCubic", "cubicIn"},
    {"OutCubic", "cubicOut"},
    {"InOutCubic", "cubicInOut"},
    {"InQuart", "quarticIn"},
    {"OutQuart", "quarticOut"},
    {"InOutQuart", "quarticInOut"},
    {"InQuint", "quinticIn"},
    {"OutQuint", "quinticOut"},
    {"InOutQuint", "quinticInOut"},
    {"InSine", "sinusoidalIn"},
    {"OutSine", "sinusoidalOut"},
    {"InOutSine", "sinusoidalInOut"},
    {"InExpo", "exponentialIn"},
    {"OutExpo", "exponentialOut"},
    {"InOutExpo", "exponentialInOut"},
    {"InCirc", "circularIn"},
    {"OutCirc", "circularOut"},
    {"InOutCirc", "circularInOut"},
    {"InBounce", "bounceIn"},
    {"OutBounce", "bounceOut"},
    {"InOutBounce", "bounceInOut"},
    {"InElastic", "elasticIn"},
    {"OutElastic", "elasticOut"},
    {"InOutElastic", "elasticInOut"},
    {"InBack", "backIn"},
    {"OutBack", "backOut"},
    {"InOutBack", "backInOut"},
};
// clang-format on

}  // namespace

float ApplyEase(Ease ease, float t) {
    // Progress is limited before any curve sees it: 1.2 becomes 1 and -0.1 becomes 0. Overshoot
    // can therefore come only from the curve's own shape.
    t = std::clamp(t, 0.0f, 1.0f);
    using E = tweeny::easing;
    // The ends are 0 and 1, so the result is a fraction the caller can scale to its own range.
    // They are floats because tweeny works in the type of its end values, and integers would lose
    // the fraction.
    constexpr float a = 0.0f;
    constexpr float b = 1.0f;
    // Each tweeny curve is a type of its own, so the choice is a switch and not a table of values.
    // There is no default case, which lets a compiler warn about an ease that is not handled.
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, a, b);
        case Ease::InQuad:
            return E::quadraticIn.run(t, a, b);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, a, b);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, a, b);
        case Ease::InCubic:
            return E::cubicIn.run(t, a, b);
        case Ease::OutCubic:
            return E::cubicOut.run(t, a, b);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, a, b);
        case Ease::InQuart:
            return E::quarticIn.run(t, a, b);
        case Ease::OutQuart:
            return E::quarticOut.run(t, a, b);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, a, b);
        case Ease::InQuint:
            return E::quinticIn.run(t, a, b);
        case Ease::OutQuint:
            return E::quinticOut.run(t, a, b);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, a, b);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, a, b);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, a, b);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, a, b);
        case Ease::InExpo:
            return E::exponentialIn.run(t, a, b);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, a, b);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, a, b);
        case Ease::InCirc:
            return E::circularIn.run(t, a, b);
        case Ease::OutCirc:
            return E::circularOut.run(t, a, b);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, a, b);
        case Ease::InBounce:
            return E::bounceIn.run(t, a, b);
        case Ease::OutBounce:
            return E::bounceOut.run(t, a, b);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, a, b);
        case Ease::InElastic:
            return E::elasticIn.run(t, a, b);
        case Ease::OutElastic:
            return E::elasticOut.run(t, a, b);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, a, b);
        case Ease::InBack:
            return E::backIn.run(t, a, b);
        case Ease::OutBack:
            return E::backOut.run(t, a, b);
        case Ease::InOutBack:
            return E::backInOut.run(t, a, b);
    }
    // Reached only for a value outside the enumerators; the clamped progress then acts as a linear
    // ease.
    return t;
}

const char* EaseName(Ease ease) {
    // The enum's underlying type is unsigned, so the index cannot be negative and the upper bound
    // is the only check needed. A value of 31 or more gives "?".
    const auto i = static_cast<int>(ease);
    return i < kEaseCount ? kEases[i].name : "?";
}

const char* EaseTweenyName(Ease ease) {
    const auto i = static_cast<int>(ease);
    return i < kEaseCount ? kEases[i].tweenyName : "?";
}

// Tries both spellings of a row before the next one: "OutQuad" and "quadraticOut" both match row 2
// and return Ease::OutQuad. The "?" that EaseName gives for an unknown ease matches no row, so it
// does not convert back.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (name == kEases[i].name || name == kEases[i].tweenyName) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace engine

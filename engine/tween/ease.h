#pragma once
// Easing curves: how a tween's progress (0..1 of its duration) maps onto its value.
//
// The curves are tweeny's easing functions; tweeny's own clock is not used (tweens count
// seconds of game time themselves, see tween.h). Designer data names an ease either in our
// spelling ("Linear", "InSine", "OutQuad", "InOutCubic", "OutBounce", ...) or in tweeny's
// ("linear", "sinusoidalIn", "quadraticOut", "cubicInOut", "bounceOut", ...).

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// clang-format off: one family a line
enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
};
// clang-format on
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBack) + 1;

/// The ease a tween has unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for progress `t` in [0, 1]: 0 at 0 and 1 at 1 (the exponential curves
/// are a thousandth off at their flat end; a tween still lands exactly on its end value);
/// elastic and back curves overshoot in between. `t` outside [0, 1] is limited to it.
[[nodiscard]] float ApplyEase(Ease ease, float t);

/// Our spelling of the ease ("OutQuad").
[[nodiscard]] const char* EaseName(Ease ease);
/// tweeny's spelling of the ease ("quadraticOut").
[[nodiscard]] const char* EaseTweenyName(Ease ease);
/// The ease named in either spelling (case-sensitive), or nothing.
[[nodiscard]] std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine

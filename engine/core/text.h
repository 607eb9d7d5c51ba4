#pragma once
// Number text in one fixed form whatever the locale: "." as the decimal point, the shortest
// text that reads back to the same 32-bit float. Both of our standard libraries lack float
// std::to_chars, so this is ours.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The shortest decimal text that reads back (ParseFloat) to exactly `value`, in fixed or
/// scientific form, whichever is shorter (fixed on a tie): 0.1f gives "0.1", 2.0f gives "2",
/// 100.0f gives "100", 1e10f gives "1e+10", 1e-7f gives "1e-07". NaN gives "NaN", infinities
/// "Infinity" and "-Infinity".
std::string FloatToText(float value);
/// Reads a float written in the C form ("1.5", "-2", "3e4", "NaN", "Infinity"), with
/// optional surrounding spaces; nothing when the text is not one number.
std::optional<float> ParseFloat(std::string_view text);

}  // namespace engine

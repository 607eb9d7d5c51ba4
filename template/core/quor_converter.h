#pragma once
// QuorConverter: small conversions. The text form of a 2D vector is the text of x, "+",
// the text of y (1.5+-2), with each component in the shortest text that reads back to the
// same 32-bit float and "." as the decimal point whatever the locale.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

class QuorConverter {
public:
    /// Reads "x+y"; further pieces are ignored. Without a "+" it logs "Can't Convert <text>
    /// to Vector2" and gives (0, 0). A piece that is not a number (an empty one too) throws
    /// engine::FormatException.
    static glm::vec2 StringToVector2(const std::string& _value);
    static std::string Vector2ToString(glm::vec2 _value);
    /// -|value| (the sign bit set: 0 gives -0).
    static float NegativeAbs(float value);
    /// (current - min) / (max - min), unclamped.
    static float GetPercentage01(float currentValue, float minValue, float maxValue);
    static std::int32_t BoolToInt(bool value);
    /// True exactly for 1.
    static bool IntToBool(std::int32_t value);
};

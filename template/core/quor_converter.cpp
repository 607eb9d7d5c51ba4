/*
 * Stateless conversions between vectors, numbers, flags and their text. Reading a vector splits
 * the text at its plus signs and parses the two pieces strictly, so text with a separator either
 * yields both components or throws.
 */
#include "template/core/quor_converter.h"

#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/text.h"

namespace {

float ReadPiece(const std::string& piece) {
    const std::optional<float> value = engine::ParseFloat(piece);
    if (!value) throw engine::FormatException("\"" + piece + "\" is not a number");
    return *value;
}

}  // namespace

glm::vec2 QuorConverter::StringToVector2(const std::string& _value) {
    const auto plus = _value.find('+');
    if (plus == std::string::npos) {
        engine::Log::Info("converter", "Can't Convert " + _value + " to Vector2");
        return {0.0f, 0.0f};
    }
    // For "1.5+-2+7" plus is 3 and next is 6, so y takes 2 characters from index 4, "-2", and the
    // 7 is dropped.
    const auto next = _value.find('+', plus + 1);
    const std::string x = _value.substr(0, plus);
    const std::string y =
        _value.substr(plus + 1, next == std::string::npos ? std::string::npos : next - plus - 1);
    // Braces evaluate left to right, so when both pieces are bad the exception names x.
    return {ReadPiece(x), ReadPiece(y)};
}

std::string QuorConverter::Vector2ToString(glm::vec2 _value) {
    return engine::FloatToText(_value.x) + "+" + engine::FloatToText(_value.y);
}

float QuorConverter::NegativeAbs(float value) {
    return -std::fabs(value);
}

// 5 between 0 and 20 gives 0.25, and 30 gives 1.5. The two bounds must differ, since their
// difference is the divisor.
float QuorConverter::GetPercentage01(float currentValue, float minValue, float maxValue) {
    return (currentValue - minValue) / (maxValue - minValue);
}

std::int32_t QuorConverter::BoolToInt(bool value) {
    return value ? 1 : 0;
}

bool QuorConverter::IntToBool(std::int32_t value) {
    return value == 1;
}

#include "engine/core/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// printf and strtod follow the C locale's decimal point; the program never changes it, but a
// host (a test harness, the browser) might. Normalise both ways.
char DecimalPoint() {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
    return buffer[1];
}
}  // namespace

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const char point = DecimalPoint();
    char buffer[48];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    std::string text(buffer);
    if (point != '.') {
        for (char& c : text) {
            if (c == point) c = '.';
        }
    }
    return text;
}

std::optional<float> ParseFloat(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.empty() || text.size() > 64) return std::nullopt;
    if (text == "NaN") return std::nanf("");
    if (text == "Infinity" || text == "+Infinity") return INFINITY;
    if (text == "-Infinity") return -INFINITY;
    std::string copy(text);
    const char point = DecimalPoint();
    for (char& c : copy) {
        if (c == '.') {
            c = point;
        } else if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')) {
            return std::nullopt;  // no hex, no "inf"/"nan" spellings of strtof, no locale commas
        }
    }
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str() || *end != '\0') return std::nullopt;
    return value;
}

}  // namespace engine

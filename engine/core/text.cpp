#include "engine/core/text.h"

#include <cmath>
#include <cstdint>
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

/// Whether mantissa × 10^scale reads back as `value`. The text has no decimal point, so the
/// locale cannot change it.
bool ReadsBack(std::uint64_t mantissa, int scale, float value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%llue%d", static_cast<unsigned long long>(mantissa),
                  scale);
    return std::strtof(buffer, nullptr) == value;
}

/// The fewest significant digits that read back as `value` (finite, not negative), as the
/// digits without trailing zeros and the decimal exponent of the first one: 125 gives
/// ("125", 2), 0.001 gives ("1", -3). Nine digits always do for a float.
void ShortestDigits(float value, std::string& digits, int& exponent) {
    std::uint64_t limit = 1;  // 10^precision
    for (int precision = 1; precision <= 9; ++precision) {
        limit *= 10;
        // The correctly rounded decimal of this many digits, taken apart.
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
        std::uint64_t mantissa = 0;
        const char* c = buffer;
        for (; *c && *c != 'e'; ++c) {
            if (*c >= '0' && *c <= '9') mantissa = mantissa * 10 + static_cast<unsigned>(*c - '0');
        }
        int e = std::atoi(c + 1);
        bool found = ReadsBack(mantissa, e - precision + 1, value);
        if (!found && value != 0.0f) {
            // At a power of two the gap to the float below is half the gap above, so the
            // nearest decimal may miss below while the next one up still reads back (and the
            // other way round); try the neighbour on the far side of the value.
            const bool below = std::strtod(buffer, nullptr) < static_cast<double>(value);
            mantissa = below ? mantissa + 1 : mantissa - 1;
            if (mantissa == limit) {  // 9.99 + 1 unit: 1.00 of the next decade
                mantissa = limit / 10;
                ++e;
            } else if (mantissa < limit / 10) {  // 1.00 - 1 unit: 9.99 of the decade below
                mantissa = limit - 1;
                --e;
            }
            found = ReadsBack(mantissa, e - precision + 1, value);
        }
        if (found || precision == 9) {
            digits = std::to_string(mantissa);
            while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
            exponent = e;
            return;
        }
    }
}

}  // namespace

std::string FloatToText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    const int count = static_cast<int>(digits.size());

    // Whichever of the scientific and the fixed form is shorter, the fixed one on a tie, so
    // 100 reads "100", 1e10 "1e+10" and 1e-7 "1e-07".
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += tail;

    std::string fixed;
    if (digits == "0") {
        fixed = "0";
    } else if (exponent < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        // Padding the digits with zeros reaches the units, so the float is a whole number:
        // its exact digits are just as short and closer ("33556992", not "33556990").
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else {
        const auto units = static_cast<std::size_t>(exponent + 1);
        fixed = digits.substr(0, units) + "." + digits.substr(units);
    }
    const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
    return std::signbit(value) ? "-" + shorter : shorter;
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

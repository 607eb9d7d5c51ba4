// Number text: FloatToText writes the shortest text that reads back exactly; ParseFloat reads
// the C form and nothing else.

#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

float FromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// The desktop standard library's shortest form: the fewest characters that read back to
/// the value, fixed notation on a tie. The browser's library lacks it, hence FloatToText.
std::string Shortest(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

/// Every finite float worth checking: a sweep across all bit patterns, every power of two
/// (where the gap to the next float below is half the gap above), the denormals near zero,
/// and the edges.
std::vector<float> Samples() {
    std::vector<float> samples;
    // Positive patterns only in the sweep: the sign is written apart from the digits.
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 30011) {
        samples.push_back(FromBits(bits));
    }
    std::vector<float> special;
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        special.push_back(p);
        special.push_back(std::nextafter(p, 0.0f));
        special.push_back(std::nextafter(p, INFINITY));
    }
    for (std::uint32_t bits = 1; bits < 5000; ++bits) special.push_back(FromBits(bits));
    const float edges[] = {0.1f,
                           1.2f,
                           1e-7f,
                           0.0001f,
                           100.0f,
                           1e10f,
                           540.0f,
                           123456789.0f,
                           16777217.0f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::epsilon()};
    special.insert(special.end(), std::begin(edges), std::end(edges));
    for (float f : special) {
        if (!std::isfinite(f)) continue;
        samples.push_back(f);
        samples.push_back(-f);
    }
    return samples;
}

TEST(FloatToText, WritesTheShortestTextThatReadsBackExactly) {
    int wrong = 0;
    for (float value : Samples()) {
        const std::string text = FloatToText(value);
        const std::optional<float> back = ParseFloat(text);
        const bool roundTrips = back && Bits(*back) == Bits(value);
        const std::string expected = Shortest(value);
        if (!roundTrips || text != expected) {
            ADD_FAILURE() << "bits 0x" << std::hex << Bits(value) << std::dec << ": wrote \""
                          << text << "\", the shortest is \"" << expected << "\""
                          << (roundTrips ? "" : ", and it does not read back");
            if (++wrong == 20) return;  // enough to see the pattern
        }
    }
}

TEST(FloatToText, WritesTheDocumentedForms) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {2.0f, "2"},
        {1e-7f, "1e-07"},
        {100.0f, "100"},  // shorter than 1e+02, and splits cleanly at a '+'
        {1e10f, "1e+10"},
        {-1.5f, "-1.5"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::nanf(""), "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToText(c.value), c.text);
    }
}

TEST(ParseFloat, ReadsTheCFormWithOptionalSpaces) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"1.5", 1.5f},
        {"-2", -2.0f},
        {"+3", 3.0f},
        {"3e4", 3e4f},
        {"3E-2", 3e-2f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"  7\t", 7.0f},
        {"0.1", 0.1f},
        {"1e-45", 1e-45f},
        {"-0", -0.0f},
        {"Infinity", INFINITY},
        {"+Infinity", INFINITY},
        {"-Infinity", -INFINITY},
        {"3.4028235e+38", std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<float> v = ParseFloat(c.text);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(Bits(*v), Bits(c.value));
    }
    const std::optional<float> nan = ParseFloat("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(ParseFloat, RefusesAnythingButOneNumber) {
    const char* cases[] = {
        "",  "   ", "abc",   "1.5x", "x1.5", "1,5",      "1.5 2", "1e",  "e5",   "--1",   "+",
        ".", "-",   "0x1p3", "inf",  "nan",  "infinity", "NAN",   "1e+", "1..2", "1.2.3", "１",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(ParseFloat(text).has_value());
    }
    EXPECT_FALSE(ParseFloat(std::string_view("1\0", 2)).has_value()) << "an embedded NUL";
}

}  // namespace
}  // namespace engine

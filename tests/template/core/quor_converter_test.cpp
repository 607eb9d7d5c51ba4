// QuorConverter: the text form of a 2D vector both ways (round trips, extra pieces, a text
// without "+", pieces that are not numbers, exponent forms that the split cuts apart) and
// the four numeric conversions.

#include "template/core/quor_converter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/errors.h"
#include "tests/template/template_fixture.h"

namespace template_utility_test {
namespace {

// Copies the bytes with memcpy because reading a float through an integer pointer breaks the
// aliasing rules. Comparing bits tells 0.0f from -0.0f, which == treats as equal.
std::uint32_t Bits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// Captures the log; the converter needs no world.
class QuorConverterTest : public template_test::TemplateTest {};

TEST_F(QuorConverterTest, VectorTextRoundTrips) {
    struct Case {
        glm::vec2 value;
        const char* text;
    };
    // The "+" is written even before a negative y, so (0.5, -3) gives "0.5+-3". Small values may
    // use an exponent here because "1e-07" holds a minus and survives the split whole.
    const Case cases[] = {
        {{0.5f, -3.0f}, "0.5+-3"},
        {{1.5f, -2.0f}, "1.5+-2"},
        {{0.1f, 0.2f}, "0.1+0.2"},
        {{0.0f, 0.0f}, "0+0"},
        {{-0.0f, 7.0f}, "-0+7"},
        {{3.0f, -0.0f}, "3+-0"},
        {{540.0f, 960.0f}, "540+960"},
        {{100.0f, -250.0f}, "100+-250"},
        {{16777216.0f, -123456.7f}, "16777216+-123456.7"},
        {{1e-7f, -2.5e-5f}, "1e-07+-2.5e-05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(QuorConverter::Vector2ToString(c.value), c.text);
        const glm::vec2 back = QuorConverter::StringToVector2(c.text);
        // Bit for bit, so a negative zero must come back negative.
        EXPECT_EQ(Bits(back.x), Bits(c.value.x));
        EXPECT_EQ(Bits(back.y), Bits(c.value.y));
    }
    EXPECT_TRUE(log.empty());
}

// Only the first two pieces count: "1+2+3" gives (1, 2), and the empty third piece of "1+2+" does
// no harm.
TEST_F(QuorConverterTest, PiecesAfterTheSecondAreIgnored) {
    EXPECT_EQ(QuorConverter::StringToVector2("1+2+3"), glm::vec2(1.0f, 2.0f));
    // Never read, so they need not be numbers.
    EXPECT_EQ(QuorConverter::StringToVector2("1+2+x"), glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(QuorConverter::StringToVector2("1+2+"), glm::vec2(1.0f, 2.0f));
    EXPECT_TRUE(log.empty());
}

TEST_F(QuorConverterTest, ATextWithoutPlusLogsAndGivesZero) {
    for (const char* text : {"12", "", "1-2", "0.5"}) {
        SCOPED_TRACE(text);
        // The texts share one log, so without this the size check below would count the lines of
        // earlier texts too.
        log.clear();
        EXPECT_EQ(QuorConverter::StringToVector2(text), glm::vec2(0.0f, 0.0f));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].level, engine::LogLevel::Info);
        EXPECT_EQ(log[0].text, std::string("Can't Convert ") + text + " to Vector2");
    }
}

TEST_F(QuorConverterTest, APieceThatIsNotANumberThrowsAFormatError) {
    // Each text holds a "+", so it gets past the log-and-zero path and fails on a piece instead.
    // "+1" splits into an empty piece and "1", "1,5" shows that a comma is no decimal point, and
    // "0x10" that hexadecimal is refused.
    for (const char* text : {"+", "a+1", "1+b", "+1", "1+", "1,5+2", "0x10+1", "++"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(QuorConverter::StringToVector2(text), engine::FormatException);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(QuorConverterTest, AnExponentWithAPlusDoesNotReadBack) {
    // Large values are written in exponent form, whose "+" the split cuts apart.
    for (const glm::vec2 value :
         {glm::vec2(1e10f, 0.0f), glm::vec2(0.0f, 1e10f), glm::vec2(1e6f, 2.0f),
          glm::vec2(std::numeric_limits<float>::max(), 1.0f)}) {
        // (1e10, 0) becomes "1e+10+0", whose first piece is the bare "1e"; (0, 1e10) fails the
        // same way on its second piece. Size alone does not decide the form: 1e6 gets an exponent
        // here, while the larger 16777216 is written plain in the round trips.
        const std::string text = QuorConverter::Vector2ToString(value);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("e+"), std::string::npos);
        EXPECT_THROW(QuorConverter::StringToVector2(text), engine::FormatException);
    }
}

TEST(QuorConverter, NegativeAbsSetsTheSignBit) {
    struct Case {
        float value, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The smallest positive float, which 1e-45f rounds to, must keep its magnitude and not
    // collapse to zero.
    const Case cases[] = {{3.0f, -3.0f},  {-3.0f, -3.0f}, {0.0f, -0.0f},
                          {-0.0f, -0.0f}, {inf, -inf},    {1e-45f, -1e-45f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Compared by bits because 0.0f == -0.0f would let a result with the wrong sign pass.
        EXPECT_EQ(Bits(QuorConverter::NegativeAbs(c.value)), Bits(c.expected));
    }
    EXPECT_TRUE(std::signbit(QuorConverter::NegativeAbs(0.0f)));
}

TEST(QuorConverter, GetPercentage01IsUnclampedAndUnchecked) {
    struct Case {
        const char* reason;
        float current, min, max, expected;
    };
    // The expected values follow (current - min) / (max - min). In the reversed range that is (15
    // - 20) / (10 - 20) = -5 / -10 = 0.5, so swapped bounds still give a position counted from
    // min.
    const Case cases[] = {
        {"the middle", 15, 10, 20, 0.5f},       {"above the range", 25, 10, 20, 1.5f},
        {"below the range", 5, 10, 20, -0.5f},  {"at the minimum", 10, 10, 20, 0.0f},
        {"a reversed range", 15, 20, 10, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(QuorConverter::GetPercentage01(c.current, c.min, c.max), c.expected);
    }
    // An empty range divides by zero.
    EXPECT_EQ(QuorConverter::GetPercentage01(15, 10, 10), std::numeric_limits<float>::infinity());
    EXPECT_EQ(QuorConverter::GetPercentage01(5, 10, 10), -std::numeric_limits<float>::infinity());
    // Here both differences are zero, and 0 / 0 is NaN. NaN differs even from itself, so isnan is
    // needed in place of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(QuorConverter::GetPercentage01(10, 10, 10)));
}

TEST(QuorConverter, BoolsAndInts) {
    EXPECT_EQ(QuorConverter::BoolToInt(true), 1);
    EXPECT_EQ(QuorConverter::BoolToInt(false), 0);
    struct Case {
        std::int32_t value;
        bool expected;
    };
    // Only 1 counts as true. This is stricter than the built-in conversion, which would turn 2, -1
    // and both limits into true.
    const Case cases[] = {{1, true},
                          {0, false},
                          {2, false},
                          {-1, false},
                          {std::numeric_limits<std::int32_t>::max(), false},
                          {std::numeric_limits<std::int32_t>::min(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QuorConverter::IntToBool(c.value), c.expected);
    }
    EXPECT_TRUE(QuorConverter::IntToBool(QuorConverter::BoolToInt(true)));
    EXPECT_FALSE(QuorConverter::IntToBool(QuorConverter::BoolToInt(false)));
}

}  // namespace
}  // namespace template_utility_test

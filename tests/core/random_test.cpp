// The shared random generator: seeded determinism and the bounds of its ranges.

#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Random, TheSameSeedGivesTheSameDraws) {
    Random a(42);
    Random b(42);
    Random other(43);
    std::vector<std::uint32_t> first;
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t x = a.Next();
        first.push_back(x);
        ASSERT_EQ(x, b.Next()) << "draw " << i;
        // At most 9 of the 1000 pairs may match by chance; a generator that ignored its seed would
        // fail here.
        differences += x != other.Next() ? 1 : 0;
        ASSERT_EQ(a.Range(-50, 50), b.Range(-50, 50));
        ASSERT_EQ(a.Range(0.0f, 10.0f), b.Range(0.0f, 10.0f));
    }
    EXPECT_GT(differences, 990) << "another seed gives another sequence";

    a.Seed(42);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a.Next(), first[i]) << "Seed restarts the sequence; draw " << i;
        // The results are dropped on purpose: first[i] was drawn with these two calls between
        // draws, so they must be repeated for the sequences to line up.
        a.Range(-50, 50);
        a.Range(0.0f, 10.0f);
    }
}

TEST(Random, DrawsOfASeedNeverChange) {
    // A seed given to the program (--seed) must mean the same run on every machine and in
    // every later build: a change here changes what every recorded seed replays.
    Random r(42);
    const std::uint32_t expected[] = {0x40b29785u, 0x0a8b3706u, 0x2f091207u, 0x646baef9u};
    for (std::uint32_t e : expected) EXPECT_EQ(r.Next(), e);
    // This is the fifth draw of the seed, so it pins how Range maps a draw to 0..99 as well as the
    // raw sequence.
    EXPECT_EQ(r.Range(0, 100), 98);
}

TEST(Random, IntRangeStaysInsideAndReachesEveryValue) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {
        {0, 1},
        {0, 3},
        {0, 10},
        {-5, 5},
        {-3, -1},
        {INT_MAX - 1, INT_MAX},
        {INT_MIN, INT_MIN + 2},
        {INT_MIN, INT_MAX},
    };
    // One generator serves all the cases, so adding or reordering a case changes the draws of
    // those after it.
    Random r(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            const int v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, because INT_MAX - INT_MIN is 4294967295, which overflows an
        // int.
        const long long span = static_cast<long long>(c.max) - c.min;
        // With at most 10 values, 20000 draws give each about 2000 hits, so a missing value means
        // it cannot be reached.
        if (span <= 10) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span);
        } else {
            EXPECT_GT(seen.size(), 19000u) << "a wide range repeats rarely";
        }
    }
}

TEST(Random, EmptyIntRangeReturnsMin) {
    struct Case {
        int min;
        int max;
    };
    // In 32-bit arithmetic INT_MIN - INT_MAX wraps to 1, which would look like a valid span, so
    // the bounds themselves must be compared.
    const Case cases[] = {{5, 5}, {5, 3}, {INT_MAX, INT_MIN}, {-1, -2}};
    Random r(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        EXPECT_EQ(r.Range(c.min, c.max), c.min);
    }
}

TEST(Random, FloatRangeStaysInsideItsBounds) {
    struct Case {
        float min;
        float max;
        int draws;
        const char* why;
    };
    // Floats near 100 are 2^-17 apart, so roughly one fine-grained draw in 262144 would round up
    // to 101; two million draws make that show. From 1e7 to 1e7 + 1 the only float below max is
    // min itself.
    const Case cases[] = {
        {0.0f, 1.0f, 100000, "the unit range"},
        {-1.0f, 1.0f, 100000, "around zero"},
        {100.0f, 101.0f, 2000000, "coarse floats: min + span * draw can round up to max"},
        {1e7f, 1e7f + 1.0f, 1000, "floats one apart"},
        {-5.0f, -4.0f, 100000, "negative"},
    };
    Random r(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        float low = c.max;
        float high = c.min;
        for (int i = 0; i < c.draws; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max) << "after " << i << " draws";
            low = std::min(low, v);
            high = std::max(high, v);
        }
        // The 1e7 case has only 1000 draws and is left out, since its single possible value can
        // never come near max.
        if (c.draws >= 100000) {
            EXPECT_LT(low, c.min + (c.max - c.min) * 0.01f) << "draws cover the range";
            EXPECT_GT(high, c.min + (c.max - c.min) * 0.99f) << "draws cover the range";
        }
    }
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f) << "an empty range gives its min";
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace engine

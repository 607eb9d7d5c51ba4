#include "engine/physics/key_map.h"

#include <gtest/gtest.h>

#include "engine/core/assert.h"

#include <map>
#include <random>

namespace engine::physics {
namespace {

// Erasing from an open-addressing table must keep every other key reachable; keys drawn
// from a small range collide and wrap around the table often.
TEST(KeyMap, MatchesAStdMapThroughInsertsAndErases) {
    std::mt19937_64 rng(3);
    KeyMap map;
    std::map<std::uint64_t, std::uint32_t> reference;
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t key = rng() % 5000;
        if (rng() % 3 == 0) {
            map.Erase(key);
            reference.erase(key);
        } else {
            const auto value = static_cast<std::uint32_t>(rng() % 1000);
            map.Insert(key, value);
            reference[key] = value;
        }
        if (i % 1000 == 0) {
            ASSERT_EQ(map.Size(), reference.size());
            for (std::uint64_t k = 0; k < 5000; ++k) {
                const auto it = reference.find(k);
                ASSERT_EQ(map.Find(k), it == reference.end() ? KeyMap::kMissing : it->second) << k;
            }
        }
    }
}

#if ENGINE_ASSERTS_ENABLED
// The reserved key marks empty slots: storing it would lose the entry and break lookups.
TEST(KeyMapDeathTest, RefusesTheReservedKey) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    KeyMap map;
    EXPECT_DEATH(map.Insert(KeyMap::kEmpty, 1), "assertion failed: key != kEmpty");
}
#endif

}  // namespace
}  // namespace engine::physics

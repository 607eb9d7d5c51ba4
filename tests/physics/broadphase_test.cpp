#include "engine/physics/broadphase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace engine::physics {
namespace {

// The grid against a plain list: after random inserts, moves, resizes and removals, every
// query must report exactly the items whose bounds overlap it, each once.
TEST(StaticGrid, QueriesMatchABruteForceScanThroughChanges) {
    std::mt19937 rng(7);
    auto uniform = [&rng](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    // Drawing the logarithm evenly gives every scale the same weight: the middle of the range is
    // about 12 m, the square root of 0.05 * 3000. An even draw of the size itself would almost
    // never give a small box.
    auto randomBox = [&]() {
        // Sizes from 5 cm to 3 km, so items land on every level; positions along a long track
        // and some far off it.
        const float size = std::exp(uniform(std::log(0.05f), std::log(3000.0f)));
        const glm::vec3 c(uniform(-30, 30), uniform(-5, 5), uniform(-100, 5000));
        // Half extents: x gets the full size, while y and z get 10% to 100% of it.
        const glm::vec3 e =
            glm::vec3(size, size * uniform(0.1f, 1), size * uniform(0.1f, 1)) * 0.5f;
        return Aabb{c - e, c + e};
    };
    StaticGrid grid;
    // An entry keeps its last box after a removal, and a later insert of the same id uses it
    // again.
    std::vector<Aabb> bounds(3000);
    std::vector<bool> present(3000, false);
    for (std::uint32_t id = 0; id < 3000; ++id) {
        bounds[id] = randomBox();
        grid.Insert(id, bounds[id]);
        present[id] = true;
    }
    std::vector<std::uint32_t> got;
    std::vector<std::uint32_t> want;
    for (int round = 0; round < 20; ++round) {
        for (int change = 0; change < 300; ++change) {
            const std::uint32_t id = rng() % 3000;
            switch (rng() % 4) {
                case 0:  // small move: usually stays in its cells
                    if (present[id]) {
                        const glm::vec3 d(uniform(-0.2f, 0.2f), 0, uniform(-0.2f, 0.2f));
                        // Both corners shift by the same amount, so the box keeps its size.
                        bounds[id] = {bounds[id].min + d, bounds[id].max + d};
                        grid.Update(id, bounds[id]);
                    }
                    break;
                case 1:  // anywhere else, any size
                    bounds[id] = randomBox();
                    // The id may be absent here; the arrays then mark it present, so Update has to
                    // insert it.
                    grid.Update(id, bounds[id]);
                    present[id] = true;
                    break;
                case 2:
                    // Also called for absent ids, which must leave the grid and its size
                    // unchanged.
                    grid.Remove(id);
                    present[id] = false;
                    break;
                default:
                    // Insert is called only for absent ids, so inserting an id twice is not
                    // covered.
                    if (!present[id]) {
                        grid.Insert(id, bounds[id]);
                        present[id] = true;
                    }
                    break;
            }
        }
        ASSERT_EQ(grid.Size(),
                  static_cast<std::size_t>(std::count(present.begin(), present.end(), true)));
        for (int q = 0; q < 200; ++q) {
            // Mostly mover-sized boxes along the track, now and then any box at all.
            Aabb box = randomBox();
            // Of the 200 queries, 180 use a small cube and 20 keep the random box.
            if (q % 10 != 0) {
                const glm::vec3 lo(uniform(-30, 30), uniform(-5, 5), uniform(-100, 5000));
                box = {lo, lo + glm::vec3(uniform(0.1f, 4))};
            }
            got.clear();
            want.clear();
            grid.Query(box, [&got](std::uint32_t id) { got.push_back(id); });
            for (std::uint32_t id = 0; id < 3000; ++id) {
                // Ids are visited in ascending order, so only the grid's answer needs sorting.
                // Overlaps also decides whether touching boxes count, and the grid has to agree
                // with it.
                if (present[id] && bounds[id].Overlaps(box)) want.push_back(id);
            }
            std::sort(got.begin(), got.end());
            // Sorting has put equal ids side by side. Checking this first tells a repeated id
            // apart from a wrong set.
            ASSERT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end())
                << "reported twice";
            ASSERT_EQ(got, want) << "round " << round << " query " << q;
        }
    }
}

TEST(StaticGrid, RayOffersEveryItemWhoseBoundsItCrosses) {
    std::mt19937 rng(11);
    auto uniform = [&rng](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    StaticGrid grid;
    std::vector<Aabb> bounds;
    for (std::uint32_t id = 0; id < 2000; ++id) {
        const float size = std::exp(uniform(std::log(0.1f), std::log(200.0f)));
        const glm::vec3 c(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
        bounds.push_back({c - glm::vec3(size * 0.5f), c + glm::vec3(size * 0.5f)});
        grid.Insert(id, bounds.back());
    }
    for (int r = 0; r < 200; ++r) {
        const glm::vec3 origin(uniform(-60, 60), uniform(-60, 60), uniform(-60, 60));
        // Unit length makes the slab parameters below distances, comparable with length.
        const glm::vec3 dir =
            glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        const float length = uniform(1, 150);
        std::vector<bool> offered(bounds.size(), false);
        grid.Ray(origin, dir, length, [&](std::uint32_t id) {
            offered[id] = true;
            return length;  // never narrows: every crossed item must be offered
        });
        for (std::uint32_t id = 0; id < bounds.size(); ++id) {
            // Slab test of the segment against the item's bounds.
            float t0 = 0.0f;
            float t1 = length;
            for (int i = 0; i < 3; ++i) {
                // A ray parallel to this slab can't be divided by its direction. It misses if it
                // starts outside, and 1e9 puts t0 beyond any t1, which is at most 150.
                if (std::fabs(dir[i]) < 1e-9f) {
                    if (origin[i] < bounds[id].min[i] || origin[i] > bounds[id].max[i]) t0 = 1e9f;
                    continue;
                }
                float a = (bounds[id].min[i] - origin[i]) / dir[i];
                float b = (bounds[id].max[i] - origin[i]) / dir[i];
                // A negative direction meets the max plane first, so the two distances are put in
                // order.
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            }
            // Crossings of 1 mm or less are not required, since rounding could decide them either
            // way. With x from -1 to 1, an origin at -5 and a ray along x, the interval is 4 to 6;
            // a length of 3.9 cuts t1 to 3.9, and the item is not required.
            if (t0 + 1e-3f < t1) {
                EXPECT_TRUE(offered[id]) << "ray " << r << " item " << id;
            }
        }
    }
}

// A collider of 1e7 metres would cover (1e7 / 32768)³ = 28 million of the coarsest cells; it
// goes to the list of the oversized instead, and queries and rays still meet it.
TEST(StaticGrid, ItemsTooLargeForTheCellsGoToAListOfTheirOwn) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto box = [](glm::vec3 centre, glm::vec3 size) {
        return Aabb{centre - 0.5f * size, centre + 0.5f * size};
    };
    struct Case {
        const char* why;
        Aabb bounds;
        bool oversized;
        bool meetsQueries;  // the query box at the origin, and the ray along x
    };
    const Case cases[] = {
        {"as large as the coarsest cell", box({}, {StaticGrid::kMaxCellSize, 1, 1}), false, true},
        {"a little larger", box({}, {StaticGrid::kMaxCellSize + 8, 1, 1}), true, true},
        {"1e7 on every side", box({}, glm::vec3(1e7f)), true, true},
        {"1e7 along z only", box({0, 0, 5e6f}, {1, 1, 1e7f}), true, true},
        {"so large its extent overflows", Aabb{glm::vec3(-3e38f), glm::vec3(3e38f)}, true, true},
        {"unbounded", Aabb{glm::vec3(-inf), glm::vec3(inf)}, true, true},
        {"not a number", Aabb{glm::vec3(nan), glm::vec3(nan)}, true, false},
        {"small but far away", box(glm::vec3(1e30f), glm::vec3(1)), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StaticGrid grid;
        grid.Insert(7, c.bounds);
        EXPECT_EQ(grid.OversizedCount(), c.oversized ? 1u : 0u);
        EXPECT_LE(grid.CellCount(), 8u) << "an item covers at most 2 x 2 x 2 cells";
        EXPECT_TRUE(grid.Contains(7));
        EXPECT_EQ(grid.Size(), 1u);

        std::vector<std::uint32_t> found;
        grid.Query(box({}, glm::vec3(1)), [&found](std::uint32_t id) { found.push_back(id); });
        EXPECT_EQ(found,
                  c.meetsQueries ? std::vector<std::uint32_t>{7} : std::vector<std::uint32_t>{});
        bool offered = false;
        grid.Ray({-10, 0, 0}, {1, 0, 0}, 20.0f, [&offered](std::uint32_t) {
            offered = true;
            return 20.0f;
        });
        // A ray offers candidates (its callback tests each): all of the list's.
        EXPECT_EQ(offered, c.meetsQueries || c.oversized);

        // Shrunk into the cells, grown out of them again, then gone.
        grid.Update(7, box({}, glm::vec3(1)));
        EXPECT_EQ(grid.OversizedCount(), 0u);
        grid.Update(7, box({}, glm::vec3(1e7f)));
        EXPECT_EQ(grid.OversizedCount(), 1u);
        grid.Update(7, box({5, 0, 0}, glm::vec3(2e7f)));  // moved on the list
        found.clear();
        grid.Query(box({1e6f, 0, 0}, glm::vec3(1)),
                   [&found](std::uint32_t id) { found.push_back(id); });
        EXPECT_EQ(found, std::vector<std::uint32_t>{7});
        grid.Remove(7);
        EXPECT_FALSE(grid.Contains(7));
        EXPECT_EQ(grid.Size(), 0u);
        EXPECT_EQ(grid.OversizedCount(), 0u);
    }
}

}  // namespace
}  // namespace engine::physics

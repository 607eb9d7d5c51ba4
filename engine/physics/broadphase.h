#pragma once

#include "engine/physics/key_map.h"
#include "engine/physics/shape.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::physics {

/// The broad phase for colliders that have no body. A level is a long line of thousands of
/// static volumes, and only the few near a moving body may cost anything per step, so they
/// live in a hierarchical hash grid: level k has cells of 2·4^k metres; an item goes to the
/// finest level whose cells are at least as large as its bounds, so it lies in at most 2 cells
/// per axis; cells are found by hashing their coordinates, so empty space costs nothing and
/// a query touches only the cells under its box. Moving or resizing an item re-files it only
/// when its cell range changes. Items are caller-chosen dense ids (the world uses collider
/// slots). Query results come in a deterministic order for identical call histories; the
/// world sorts them anyway. The world keeps its resting movers in a second one: they stay
/// put while they are in it, so it allocates no more cells once a level has settled.
///
/// No item covers more than 2 × 2 × 2 cells. One larger than the coarsest cells (kMaxCellSize
/// on its longest side: a ground plane for a whole world, or a designer's slip of 1e7), or
/// one whose bounds are not finite numbers, goes to a list of its own that every query and
/// ray looks through, instead of into the (size / cell)³ cells it would cover.
class StaticGrid {
public:
    static constexpr int kLevels = 8;
    /// The side of the coarsest cells, in metres: 2 · 4^(kLevels - 1).
    static constexpr float kMaxCellSize = 2.0f * 16384.0f;

    StaticGrid();

    /// Files `id` under `bounds`. `id` must not be present.
    void Insert(std::uint32_t id, const Aabb& bounds);
    /// Re-files `id` after a move or resize; cheap when its cells do not change.
    void Update(std::uint32_t id, const Aabb& bounds);
    /// Removes `id`; absent ids are ignored.
    void Remove(std::uint32_t id);
    [[nodiscard]] bool Contains(std::uint32_t id) const;
    [[nodiscard]] std::size_t Size() const { return size_; }
    /// Items on the list of those too large for the cells.
    [[nodiscard]] std::size_t OversizedCount() const { return oversized_.size(); }
    /// Cells made so far (they are kept once made).
    [[nodiscard]] std::size_t CellCount() const { return cells_.size(); }

    /// Calls f(id) once for every item whose bounds overlap `query`.
    template <class F>
    void Query(const Aabb& query, F&& f) const;

    /// Calls f(id) for items whose cells the segment origin + t·dir, 0 <= t <= maxDistance,
    /// passes through, nearest cells first within each level. f returns the distance beyond
    /// which nothing more is wanted (the best hit so far); cells beyond it are skipped. An
    /// item may be offered more than once.
    template <class F>
    void Ray(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, F&& f) const;

private:
    struct CellRange {
        int lo[3];
        int hi[3];
    };
    struct Entry {
        Aabb bounds;
        CellRange cells;
        std::int32_t level = -1;      // -1: not present; kOversized: on oversized_
        std::uint32_t levelSlot = 0;  // position in levels_[level].items (or oversized_)
    };
    struct Level {
        float cellSize = 0.0f;
        float inverse = 0.0f;
        std::vector<std::uint32_t> items;
    };

    static constexpr int kOversized = kLevels;

    // The level an item of these bounds goes to, or kOversized.
    static int LevelFor(const Aabb& bounds);
    [[nodiscard]] CellRange RangeAt(int level, const Aabb& bounds) const;
    static std::uint64_t CellKey(int level, int x, int y, int z);
    void AddToCells(std::uint32_t id, const Entry& e);
    void RemoveFromCells(std::uint32_t id, const Entry& e);
    [[nodiscard]] const std::vector<std::uint32_t>* CellItems(int level, int x, int y, int z) const;

    std::vector<Entry> entries_;
    Level levels_[kLevels] = {};
    KeyMap cellIndex_;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> oversized_;
    std::size_t size_ = 0;
};

template <class F>
void StaticGrid::Query(const Aabb& query, F&& f) const {
    for (int level = 0; level < kLevels; ++level) {
        const Level& lv = levels_[level];
        if (lv.items.empty()) continue;
        const CellRange q = RangeAt(level, query);
        const std::uint64_t cellCount = std::uint64_t(q.hi[0] - q.lo[0] + 1) *
                                        std::uint64_t(q.hi[1] - q.lo[1] + 1) *
                                        std::uint64_t(q.hi[2] - q.lo[2] + 1);
        if (cellCount >= lv.items.size()) {
            // A query larger than this level's population: scanning its items is cheaper.
            for (const std::uint32_t id : lv.items) {
                if (entries_[id].bounds.Overlaps(query)) f(id);
            }
            continue;
        }
        for (int z = q.lo[2]; z <= q.hi[2]; ++z) {
            for (int y = q.lo[1]; y <= q.hi[1]; ++y) {
                for (int x = q.lo[0]; x <= q.hi[0]; ++x) {
                    const std::vector<std::uint32_t>* items = CellItems(level, x, y, z);
                    if (items == nullptr) continue;
                    for (const std::uint32_t id : *items) {
                        const Entry& e = entries_[id];
                        // Report an item only from the first cell that it and the query
                        // share, so an item spanning several cells is reported once.
                        if (x != std::max(e.cells.lo[0], q.lo[0]) ||
                            y != std::max(e.cells.lo[1], q.lo[1]) ||
                            z != std::max(e.cells.lo[2], q.lo[2])) {
                            continue;
                        }
                        if (e.bounds.Overlaps(query)) f(id);
                    }
                }
            }
        }
    }
    for (const std::uint32_t id : oversized_) {
        if (entries_[id].bounds.Overlaps(query)) f(id);
    }
}

template <class F>
void StaticGrid::Ray(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                     F&& f) const {
    float limit = maxDistance;
    for (int level = 0; level < kLevels; ++level) {
        const Level& lv = levels_[level];
        if (lv.items.empty()) continue;
        // 3D digital differential analyser over this level's cells.
        int cell[3];
        int step[3];
        float next[3];
        float delta[3];
        for (int i = 0; i < 3; ++i) {
            const float p = origin[i] * lv.inverse;
            cell[i] = static_cast<int>(std::floor(p));
            if (dir[i] > 0.0f) {
                step[i] = 1;
                delta[i] = lv.cellSize / dir[i];
                next[i] = (static_cast<float>(cell[i] + 1) - p) * lv.cellSize / dir[i];
            } else if (dir[i] < 0.0f) {
                step[i] = -1;
                delta[i] = -lv.cellSize / dir[i];
                next[i] = (p - static_cast<float>(cell[i])) * lv.cellSize / -dir[i];
            } else {
                step[i] = 0;
                delta[i] = 0.0f;
                next[i] = 3.0e38f;
            }
        }
        // Items are filed in every cell their bounds touch, so the cells on the path suffice.
        float t = 0.0f;
        for (int guard = 0; guard < (1 << 20) && t <= limit; ++guard) {
            if (const std::vector<std::uint32_t>* items =
                    CellItems(level, cell[0], cell[1], cell[2])) {
                for (const std::uint32_t id : *items) limit = std::min(limit, f(id));
            }
            int axis = 0;
            if (next[1] < next[axis]) axis = 1;
            if (next[2] < next[axis]) axis = 2;
            if (step[axis] == 0) break;
            t = next[axis];
            next[axis] += delta[axis];
            cell[axis] += step[axis];
        }
    }
    for (const std::uint32_t id : oversized_) limit = std::min(limit, f(id));
}

}  // namespace engine::physics

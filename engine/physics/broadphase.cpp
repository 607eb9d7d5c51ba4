/*
 * Files ids into a grid of eight levels whose cells grow fourfold, so a lookup can read just the
 * cells near its box. Insert picks a level from the longest side, works out the cell range and
 * writes the id into each cell; Update repeats that only when the level or range differs, and
 * Remove undoes it. Each entry remembers the range and list position it was filed under. Removal
 * relies on both, so they must change together with the cells and lists.
 */
#include "engine/physics/broadphase.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

// Cell sizes run 2, 8, 32 and so on up to 32768. LevelFor repeats the same start and factor, so
// the two must change together. Powers of two also make the stored inverses exact.
StaticGrid::StaticGrid() {
    float size = 2.0f;
    for (Level& lv : levels_) {
        lv.cellSize = size;
        lv.inverse = 1.0f / size;
        size *= 4.0f;
    }
}

// A longest side of 5 is over 2 but within 8, so it gives level 1; a side of exactly 8 also stays
// on level 1.
int StaticGrid::LevelFor(const Aabb& bounds) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(bounds.min[i]) || !std::isfinite(bounds.max[i])) return kOversized;
    }
    const glm::vec3 e = bounds.max - bounds.min;
    const float size = std::max(e.x, std::max(e.y, e.z));
    float cell = 2.0f;
    for (int level = 0; level < kLevels; ++level) {
        if (size <= cell) return level;
        cell *= 4.0f;
    }
    // Larger than the coarsest cells (or so far from the origin that the extent overflowed).
    return kOversized;
}

StaticGrid::CellRange StaticGrid::RangeAt(int level, const Aabb& bounds) const {
    // Clamp so absurd coordinates cannot overflow int; far cells then share keys, which only
    // adds candidates (every candidate's bounds are checked).
    constexpr float kLimit = 1.0e9f;
    const float inv = levels_[level].inverse;
    CellRange r{};
    for (int i = 0; i < 3; ++i) {
        // Floor, not truncation, keeps cells equally wide across zero: on level 1, bounds from -3
        // to 5 scale to -0.375 and 0.625 and give cells -1 to 0.
        r.lo[i] = static_cast<int>(std::floor(std::clamp(bounds.min[i] * inv, -kLimit, kLimit)));
        r.hi[i] = static_cast<int>(std::floor(std::clamp(bounds.max[i] * inv, -kLimit, kLimit)));
    }
    return r;
}

// Packs the level above bit 60 and 20 bits for each axis. Negative coordinates wrap, so -1 becomes
// 0xFFFFF, and cells 1048576 apart on an axis share a key.
std::uint64_t StaticGrid::CellKey(int level, int x, int y, int z) {
    constexpr std::uint64_t kMask = (std::uint64_t{1} << 20) - 1;
    return (std::uint64_t(level) << 60) | ((std::uint64_t(std::uint32_t(x)) & kMask) << 40) |
           ((std::uint64_t(std::uint32_t(y)) & kMask) << 20) |
           (std::uint64_t(std::uint32_t(z)) & kMask);
}

const std::vector<std::uint32_t>* StaticGrid::CellItems(int level, int x, int y, int z) const {
    const std::uint32_t cell = cellIndex_.Find(CellKey(level, x, y, z));
    // Cells emptied by removals stay in the index, so they are reported like missing ones and
    // callers get either null or a list with items.
    if (cell == KeyMap::kMissing || cells_[cell].empty()) return nullptr;
    return &cells_[cell];
}

void StaticGrid::AddToCells(std::uint32_t id, const Entry& e) {
    for (int z = e.cells.lo[2]; z <= e.cells.hi[2]; ++z) {
        for (int y = e.cells.lo[1]; y <= e.cells.hi[1]; ++y) {
            for (int x = e.cells.lo[0]; x <= e.cells.hi[0]; ++x) {
                const std::uint64_t key = CellKey(e.level, x, y, z);
                std::uint32_t cell = cellIndex_.Find(key);
                if (cell == KeyMap::kMissing) {
                    // Cells are kept once made: a level's cells are few and reused as
                    // volumes move back and forth.
                    cell = static_cast<std::uint32_t>(cells_.size());
                    cells_.emplace_back();
                    cellIndex_.Insert(key, cell);
                }
                // Taken only after cells_ may have grown, since growth can move the inner vectors
                // and leave an earlier reference dangling.
                std::vector<std::uint32_t>& items = cells_[cell];
                // Aliased far cells can map two ranges onto one key; file an item once.
                if (std::find(items.begin(), items.end(), id) == items.end()) items.push_back(id);
            }
        }
    }
}

// Needs the level and range the item was filed with, not those of its new bounds. Where aliased
// cells share a key, the second visit finds the id gone and does nothing.
void StaticGrid::RemoveFromCells(std::uint32_t id, const Entry& e) {
    for (int z = e.cells.lo[2]; z <= e.cells.hi[2]; ++z) {
        for (int y = e.cells.lo[1]; y <= e.cells.hi[1]; ++y) {
            for (int x = e.cells.lo[0]; x <= e.cells.hi[0]; ++x) {
                const std::uint32_t cell = cellIndex_.Find(CellKey(e.level, x, y, z));
                if (cell == KeyMap::kMissing) continue;
                std::vector<std::uint32_t>& items = cells_[cell];
                const auto it = std::find(items.begin(), items.end(), id);
                // Erase rather than swap-remove: a cell's order then depends only on the
                // order of insertions, which keeps query order easy to reason about.
                if (it != items.end()) items.erase(it);
            }
        }
    }
}

void StaticGrid::Insert(std::uint32_t id, const Aabb& bounds) {
    // Ids index entries_ directly, so a large id also creates every entry below it; these start at
    // level -1, meaning absent.
    if (id >= entries_.size()) entries_.resize(id + 1);
    Entry& e = entries_[id];
    if (e.level >= 0) {
        Update(id, bounds);
        return;
    }
    e.bounds = bounds;
    e.level = LevelFor(bounds);
    if (e.level == kOversized) {
        e.levelSlot = static_cast<std::uint32_t>(oversized_.size());
        oversized_.push_back(id);
        ++size_;
        return;
    }
    e.cells = RangeAt(e.level, bounds);
    Level& lv = levels_[e.level];
    e.levelSlot = static_cast<std::uint32_t>(lv.items.size());
    lv.items.push_back(id);
    AddToCells(id, e);
    ++size_;
}

void StaticGrid::Update(std::uint32_t id, const Aabb& bounds) {
    if (id >= entries_.size() || entries_[id].level < 0) {
        Insert(id, bounds);
        return;
    }
    Entry& e = entries_[id];
    const int level = LevelFor(bounds);
    // Must come before the range comparison below: kOversized equals kLevels, so RangeAt would
    // read past the end of levels_.
    if (level == kOversized && e.level == kOversized) {
        e.bounds = bounds;
        return;
    }
    if (level == e.level) {
        const CellRange r = RangeAt(level, bounds);
        if (std::equal(r.lo, r.lo + 3, e.cells.lo) && std::equal(r.hi, r.hi + 3, e.cells.hi)) {
            e.bounds = bounds;
            return;
        }
    }
    // Remove sets the level to -1, so Insert files the id afresh instead of calling back into
    // Update.
    Remove(id);
    Insert(id, bounds);
}

void StaticGrid::Remove(std::uint32_t id) {
    if (id >= entries_.size() || entries_[id].level < 0) return;
    Entry& e = entries_[id];
    std::vector<std::uint32_t>& items = e.level == kOversized ? oversized_ : levels_[e.level].items;
    if (e.level != kOversized) RemoveFromCells(id, e);
    // Fills the gap with the last id and corrects that id's slot, which avoids shifting the list.
    // If the item is itself last, both writes change nothing.
    const std::uint32_t last = items.back();
    items[e.levelSlot] = last;
    entries_[last].levelSlot = e.levelSlot;
    items.pop_back();
    // Cleared last, because choosing the list and building the cell keys both need the old level.
    e.level = -1;
    --size_;
}

bool StaticGrid::Contains(std::uint32_t id) const {
    return id < entries_.size() && entries_[id].level >= 0;
}

}  // namespace engine::physics

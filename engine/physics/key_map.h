#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/assert.h"

namespace engine::physics {

/// A map from 64-bit keys to 32-bit values with open addressing: no allocation per insert
/// once it has grown to its working size (std::unordered_map allocates a node each time),
/// and lookups that touch one or two cache lines. Nothing iterates it, so its slot order
/// never leaks into results. Key ~0 is reserved.
class KeyMap {
public:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    static constexpr std::uint32_t kMissing = ~std::uint32_t{0};

    /// The value stored for `key`, or kMissing.
    [[nodiscard]] std::uint32_t Find(std::uint64_t key) const {
        if (slots_.empty()) return kMissing;
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.key == key) return s.value;
            if (s.key == kEmpty) return kMissing;
        }
    }

    /// Stores `value` for `key`, replacing any value stored before.
    void Insert(std::uint64_t key, std::uint32_t value) {
        ENGINE_ASSERT(key != kEmpty);
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.key == key) {
                s.value = value;
                return;
            }
            if (s.key == kEmpty) {
                s = {key, value};
                ++size_;
                return;
            }
        }
    }

    /// Removes `key` if present (backward-shift deletion: no tombstones).
    void Erase(std::uint64_t key) {
        if (slots_.empty()) return;
        std::size_t i = Home(key);
        while (slots_[i].key != key) {
            if (slots_[i].key == kEmpty) return;
            i = (i + 1) & mask_;
        }
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].key == kEmpty) break;
            const std::size_t home = Home(slots_[j].key);
            // Move j back into the hole at i unless its home lies cyclically in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].key = kEmpty;
        --size_;
    }

    void Clear() {
        for (Slot& s : slots_) s.key = kEmpty;
        size_ = 0;
    }

    [[nodiscard]] std::size_t Size() const { return size_; }

private:
    struct Slot {
        std::uint64_t key = kEmpty;
        std::uint32_t value = 0;
    };

    [[nodiscard]] std::size_t Home(std::uint64_t key) const {
        // splitmix64 finaliser: consecutive cell coordinates spread over the table.
        key ^= key >> 30;
        key *= 0xbf58476d1ce4e5b9ULL;
        key ^= key >> 27;
        key *= 0x94d049bb133111ebULL;
        key ^= key >> 31;
        return static_cast<std::size_t>(key) & mask_;
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (const Slot& s : old) {
            if (s.key != kEmpty) Insert(s.key, s.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace engine::physics

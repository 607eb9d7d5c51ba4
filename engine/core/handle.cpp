/*
 * Hands out slots of a per-thread table and takes them back, reusing the most recently freed index
 * first, so the generation is what tells a slot's successive owners apart.
 */
#include "engine/core/handle.h"

namespace engine::detail {

namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static thread_local std::vector<std::uint32_t> free;
    return free;
}
}  // namespace

std::vector<HandleSlot>& HandleTable::Slots() {
    // Slot 0 stays unused so a default HandleId never resolves.
    static thread_local std::vector<HandleSlot> slots(1);
    return slots;
}

std::uint32_t HandleTable::Acquire(Handled* object) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        slots[index].object = object;
        return index;
    }
    slots.push_back({object, 1});
    return static_cast<std::uint32_t>(slots.size() - 1);
}

void HandleTable::Release(std::uint32_t index) {
    auto& slot = Slots()[index];
    slot.object = nullptr;
    // Moving on before the index is reused keeps old ids empty: {5, 1} no longer resolves once
    // slot 5 reaches generation 2.
    ++slot.generation;
    FreeSlots().push_back(index);
}

}  // namespace engine::detail

#pragma once
// The records the kill test saves: record n is the game's stored text of a three-variable
// record whose "Bones" is n, about 200 bytes, its length changing from one to the next, so a
// torn save could never pass for a whole one.

#include <cstdint>
#include <string>

#include "template/managers/save_manager.h"

namespace engine::testing_support {

inline Quorrin::Managers::SaveData KillRecord(std::int32_t n) {
    Quorrin::Managers::SaveData record;
    record.saves = {
        TVariable("Level", VariableType::Int, std::int32_t{n / 10 + 1}),
        TVariable("Bones", VariableType::Int, n),
        TVariable("PlayerName", VariableType::String,
                  std::string(n % 2 == 0 ? "Biscuit the Beagle" : "Rex")),
    };
    return record;
}

inline std::string KillRecordText(std::int32_t n) {
    return Quorrin::Managers::SaveManager::ToText(KillRecord(n));
}

/// Shared between the test and the saver through a small mapped file: the number of the save
/// the saver has begun and of the last one that returned.
struct SaveProgress {
    std::int64_t begun;
    std::int64_t done;
};

}  // namespace engine::testing_support

#include "app/trial_level.h"

#include <algorithm>

#include "template/core/game_data.h"
#include "template/managers/save_manager.h"

namespace dogrun {

namespace {

using Quorrin::Managers::SaveData;
using Quorrin::Managers::SaveManager;

// The record's "Level", when it is an Int.
TVariable* LevelOf(SaveData& record) {
    for (TVariable& v : record.saves) {
        if (v.name == "Level" && v.type == VariableType::Int) return &v;
    }
    return nullptr;
}

}  // namespace

void TrialLevel::Apply(GameData& gameData) const {
    if (!gameData.SetSave("Level", level_)) {
        gameData.AddSaveValue(TVariable("Level", VariableType::Int, level_));
    }
}

engine::Result<void> TrialLevel::Set(const std::string& key, const std::string& value) {
    std::optional<SaveData> record = SaveManager::FromText(value);
    TVariable* level = record ? LevelOf(*record) : nullptr;
    if (!level) return store_.Set(key, value);
    // A win moves the trial on; the first-run record the game writes before it starts (Level
    // 1) does not move it back.
    level_ = std::max(level_, level->intValue);
    engine::Result<std::optional<std::string>> stored = store_.Read(key);
    if (!stored) return engine::Error{stored.error()};
    if (stored.value()) {
        if (std::optional<SaveData> old = SaveManager::FromText(*stored.value())) {
            if (const TVariable* storedLevel = LevelOf(*old)) {
                level->intValue = std::max(level->intValue, storedLevel->intValue);
            }
        }
    }
    return store_.Set(key, SaveManager::ToText(*record));
}

}  // namespace dogrun

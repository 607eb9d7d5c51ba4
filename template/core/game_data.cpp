/*
 * Looks up and edits the variables of the in-memory record by scanning its list from the front, so
 * among equal names the earliest match wins. An edit changes the list first and then hands the
 * whole record to SaveManager under fileName; one that finds nothing to change returns before that
 * write. The lookups and edits dereference saveData unchecked, so it must point to a record before
 * they run.
 */
#include "template/core/game_data.h"

#include <algorithm>

#include "engine/core/log.h"
#include "template/managers/save_manager.h"

using Quorrin::Managers::SaveManager;

namespace {

// The enum can carry any 32-bit number, so the range is tested on the number itself: 3 passes, 4
// and -1 do not.
bool KnownType(VariableType type) {
    return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) <= 3;
}

}  // namespace

void GameData::Save() {
    SaveManager::Save(fileName, saveData.get());
}

void GameData::Load() {
    saveData = SaveManager::Load(fileName);
}

TValue GameData::GetVariableValue(const std::string& _name) const {
    for (const TVariable& v : saveData->saves) {
        // An entry of unknown type does not end the search: with "Level" of type 7 followed by
        // "Level" Int 4 this gives 4, while GetVariable returns the type 7 entry.
        if (v.name == _name && KnownType(v.type)) return v.Value();
    }
    engine::Log::Error("save", "Couldn't find the save name " + _name);
    return std::monostate{};
}

TVariable GameData::GetVariable(const std::string& _name) const {
    for (const TVariable& v : saveData->saves) {
        if (v.name == _name) return v;
    }
    engine::Log::Error("save", "Couldn't find the save name " + _name);
    return TVariable();
}

bool GameData::SetSave(const std::string& _name, const TValue& _value) {
    auto& saves = saveData->saves;
    // The type test matters here because the TVariable constructor drops the value for an unknown
    // type. The entry is rebuilt whole, so its value members not selected by the type return to
    // their defaults.
    auto it = std::find_if(saves.begin(), saves.end(), [&](const TVariable& v) {
        return v.name == _name && KnownType(v.type);
    });
    if (it == saves.end()) {
        engine::Log::Error("save", "Couldn't find the save name, cannot set");
        return false;
    }
    *it = TVariable(_name, it->type, _value);  // throws before anything changes
    SaveManager::Save(fileName, saveData.get());
    return true;
}

bool GameData::HasKey(const std::string& _name) const {
    const auto& saves = saveData->saves;
    return std::any_of(saves.begin(), saves.end(),
                       [&](const TVariable& v) { return v.name == _name; });
}

void GameData::AddSaveValue(const TVariable& _value) {
    auto& saves = saveData->saves;
    // Equality includes the value: with "Level" Int 1 stored, adding "Level" Int 2 appends a
    // second entry, and lookups by name still answer 1.
    if (std::find(saves.begin(), saves.end(), _value) != saves.end()) return;
    saves.push_back(_value);
    SaveManager::Save(fileName, saveData.get());
}

void GameData::RemoveSaveValue(const TVariable& _value) {
    auto& saves = saveData->saves;
    // A variable carrying an outdated value matches nothing, so callers need the entry exactly as
    // it is stored.
    auto it = std::find(saves.begin(), saves.end(), _value);
    if (it == saves.end()) return;
    saves.erase(it);
    SaveManager::Save(fileName, saveData.get());
}

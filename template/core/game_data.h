#pragma once
// GameData: the game's data asset. It holds the round's state, the record of stored
// variables and the key the record is stored under, and offers the typed lookups.

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "template/core/tvariable.h"
#include "template/managers/save_data.h"

/// The state of a round, written only by the game manager.
enum class GameState : std::int32_t { Start = 0, Play = 1, Win = 2, Lose = 3 };

class GameData : public engine::Asset {
public:
    GameState gameState = GameState::Start;
    /// Key of the stored record in the preference store.
    std::string fileName;
    /// The record in memory: the designer's default list until the game manager replaces it
    /// with the loaded record at scene start. Shared, so the loader can hand back this very
    /// object on a first run.
    std::shared_ptr<Quorrin::Managers::SaveData> saveData =
        std::make_shared<Quorrin::Managers::SaveData>();
    /// Seconds between a win or loss and the end of the round; never below 0.
    float endDelay = 0.0f;

    /// Stores the record under fileName.
    void Save();
    /// Replaces the record by the one loaded from under fileName.
    void Load();

    /// The value of the first variable with that name and a known type, or nothing (logged).
    [[nodiscard]] TValue GetVariableValue(const std::string& _name) const;
    /// A copy of the first variable with that name, or the empty variable (logged).
    [[nodiscard]] TVariable GetVariable(const std::string& _name) const;
    /// Gives the first variable with that name and a known type a new value of its own kind
    /// and stores the record; false (logged, nothing stored) when there is none. A value of
    /// another kind throws engine::InvalidCastException and changes nothing.
    bool SetSave(const std::string& _name, const TValue& _value);
    /// Whether any variable has that name.
    [[nodiscard]] bool HasKey(const std::string& _name) const;
    /// Appends the variable unless one equal in all six members exists; stores the record.
    void AddSaveValue(const TVariable& _value);
    /// Removes the first variable equal in all six members, if any; stores the record.
    void RemoveSaveValue(const TVariable& _value);
};

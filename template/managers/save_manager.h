#pragma once
// SaveManager: reads and writes the stored record in the preference store.
//
// The stored form is nlohmann/json's compact dump of {"saves":[...]}, each variable with
// the members "name", "type", "bool", "float", "int", "string" in that order. A float is
// written as the shortest decimal that reads back to the same 32-bit float (0 as 0.0), an
// absent text as "". Reading accepts any JSON number for "float".

#include <memory>
#include <optional>
#include <string>

#include "template/managers/save_data.h"

namespace Quorrin::Managers {

class SaveManager {
public:
    /// Stores the record under the key, replacing any earlier one. With no record (nullptr)
    /// the game manager's record is stored. A store that cannot be written logs an error
    /// (once, until a write succeeds again) and the record stays in memory.
    static void Save(const std::string& _name, const SaveData* _data);

    /// The record to use for this run: the stored one when there is one, else the game
    /// manager's record itself with "Level" set (or added) to 1 and stored. A stored text
    /// that cannot be read is kept under the key + ".corrupt", logged, and the game goes on
    /// as on a first run.
    static std::shared_ptr<SaveData> Load(const std::string& _name);

    /// The stored text of a record.
    static std::string ToText(const SaveData& data);
    /// The record read from a stored text, or nothing when it is unreadable: not JSON, not
    /// an object, no "saves" array, or an element that is not an object with the six members
    /// of the right JSON kinds. A record without "Level" or with an unknown type is readable.
    static std::optional<SaveData> FromText(const std::string& text);
};

}  // namespace Quorrin::Managers

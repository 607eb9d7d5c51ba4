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
    /// How many backups of unreadable records are kept per key; older ones are removed.
    static constexpr int kKeptBackups = 3;

    /// Stores the record under the key, replacing any earlier one. With no record (nullptr)
    /// the game manager's record is stored. A store that cannot be written logs an error
    /// (once, until a write succeeds again) and the record stays in memory.
    ///
    /// While the last read of the key failed (see Load), nothing is written under it: Save
    /// first reads the key again and writes only once that read succeeds. If it then finds a
    /// readable stored record, that is the player's progress, and the record played meanwhile
    /// only stood in for it: the stored record replaces the content of `*_data` (so the game
    /// goes on from it) and nothing is written.
    static void Save(const std::string& _name, SaveData* _data);

    /// The record to use for this run: the stored one when there is one, else the game
    /// manager's record itself with "Level" set (or added) to 1 and stored.
    ///
    /// A stored text that cannot be parsed is kept under BackupPrefix(key) + a UTC time stamp
    /// (the last kKeptBackups of them), logged, and the game goes on as on a first run.
    /// A store that cannot be read (tried twice) says nothing about the record, so nothing is
    /// written over it: the game plays from the first-run record in memory, and Save writes
    /// nothing under the key until a read succeeds (one error in the log).
    static std::shared_ptr<SaveData> Load(const std::string& _name);

    /// The keys of the kept unreadable records of `_name` begin with this: "<key>.corrupt-",
    /// then the UTC stamp ("20250314T101502Z"), then "-2", "-3", ... for more in one second.
    static std::string BackupPrefix(const std::string& _name) { return _name + ".corrupt-"; }

    /// The stored text of a record.
    static std::string ToText(const SaveData& data);
    /// The record read from a stored text, or nothing when it is unreadable: not JSON, not
    /// an object, no "saves" array, or an element that is not an object with the six members
    /// of the right JSON kinds. A record without "Level" or with an unknown type is readable.
    static std::optional<SaveData> FromText(const std::string& text);
};

}  // namespace Quorrin::Managers

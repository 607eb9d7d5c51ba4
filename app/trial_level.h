#pragma once
// --level N: a designer or tester plays level N as if it were the stored one, without the
// try costing the player's record anything.
//
//   dogrun::TrialLevel trial(5, prefsFolder->store());   // wraps the store the game would use
//   world.SetPrefs(&trial);
//   ...on every "OnAwake" (the game manager has just read its record):
//   trial.Apply(*gameManager->gameData);            // the record in memory says Level 5
//
// The game plays on from there as usual: a win moves it to N + 1, the next win to N + 2, and
// so on. The stored record is only ever raised: a write of a record whose "Level" is at or
// below the stored one keeps the stored level (and takes the rest of the record), so trying
// level 5 never lowers a stored 11. Any other key, and a text that is not a record with an
// Int "Level", passes through as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/prefs.h"

class GameData;

namespace dogrun {

class TrialLevel : public engine::PrefStore {
public:
    /// Plays `level` (from 1) over `store`, which must outlive this one.
    TrialLevel(std::int32_t level, engine::PrefStore& store) : level_(level), store_(store) {}

    /// Sets "Level" in the record the game holds in memory to the level being played.
    void Apply(GameData& gameData) const;
    /// The level the game plays now: the one asked for, then one more for each win.
    [[nodiscard]] std::int32_t level() const { return level_; }

    engine::Result<std::optional<std::string>> Read(const std::string& key) const override {
        return store_.Read(key);
    }
    /// A record's level never goes below the stored one; a stored record that cannot be read
    /// is not written over (the error is returned).
    engine::Result<void> Set(const std::string& key, const std::string& value) override;
    engine::Result<void> Remove(const std::string& key) override { return store_.Remove(key); }
    engine::Result<std::vector<std::string>> Keys(const std::string& prefix) const override {
        return store_.Keys(prefix);
    }

private:
    std::int32_t level_;
    engine::PrefStore& store_;
};

}  // namespace dogrun

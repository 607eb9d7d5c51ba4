/*
 * Works out what a round earned and records it. OnStart notes the level and the score, and
 * HeartsEarned later measures against that score. OnWin multiplies the hearts, adds them to the
 * bank and edits the record through Put. OnLose banks nothing and saves only a better share of the
 * level, through gameData's own calls. Both refill round_ from scratch, so no value of an earlier
 * round remains.
 */
#include "game/hazards/heart_bank.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "game/hazards/end_behaviours.h"
#include "game/hazards/score_system.h"
#include "game/hazards/tower_markers.h"
#include "game/ui/progress_bar.h"
#include "template/managers/save_manager.h"

namespace {

// The first variable of that name, as the record's lookups see it, or nullptr.
TVariable* Find(Quorrin::Managers::SaveData& data, const std::string& name) {
    // The pointer leads into the vector, so it is valid only until an entry is added or removed.
    for (TVariable& v : data.saves) {
        if (v.name == name) return &v;
    }
    return nullptr;
}

// Adds in 64 bits, so two large 32-bit values cannot wrap: 2147483000 + 1000 gives 2147483647. A
// negative sum becomes 0.
std::int32_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(a + b, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t HeartBank::Stored(const GameData& data, const std::string& name) {
    return data.saveData ? Stored(*data.saveData, name) : 0;
}

std::int32_t HeartBank::Stored(const Quorrin::Managers::SaveData& record, const std::string& name) {
    // The first entry of that name decides, as in Find, so reading and writing meet the same
    // entry. One that is not an Int reads as 0.
    for (const TVariable& v : record.saves) {
        if (v.name != name) continue;
        return v.type == VariableType::Int ? v.intValue : 0;
    }
    return 0;
}

std::int32_t HeartBank::Bank() const {
    return gameData ? Stored(*gameData, bankName) : 0;
}

void HeartBank::OnLoad(TVariable level) {
    if (level.type == VariableType::Int) level_ = level.intValue;
}

void HeartBank::OnStart() {
    if (gameData && gameData->HasKey("Level")) {
        const TVariable level = gameData->GetVariable("Level");
        if (level.type == VariableType::Int) level_ = level.intValue;
    }
    scoreAtStart_ = score ? score->_score : 0;
    round_ = {};
}

std::int32_t HeartBank::HeartsEarned() const {
    // Only the gain since OnStart counts: 120 then 150 gives 30. A score below its start gives 0.
    return std::max(0, (score ? score->_score : 0) - scoreAtStart_);
}

std::int32_t HeartBank::ShareRun() const {
    if (!progress) return 0;
    const float share = std::clamp(progress->progress(), 0.0f, 1.0f);
    // The small addition makes up for float rounding: 56.99999 counts as 57, while 56.9 stays 56.
    return static_cast<std::int32_t>(std::floor(share * 100.0f + 1e-4f));
}

std::string HeartBank::BestName() const {
    // The "?" name is only ever looked up, because both outcomes write a best only when the level
    // is known.
    return bestPrefix + (level_ ? std::to_string(*level_) : std::string("?"));
}

// Overwrites an Int entry or appends a missing one. False means nothing was written, and OnWin
// then sets bankAfter back to bankBefore.
bool HeartBank::Put(const std::string& name, std::int32_t value) {
    if (!gameData || !gameData->saveData) return false;
    if (TVariable* v = Find(*gameData->saveData, name)) {
        if (v->type != VariableType::Int) {
            engine::Log::Warning("game",
                                 "The stored \"" + name + "\" is not an Int; it is left as it is");
            return false;
        }
        v->intValue = value;
        return true;
    }
    gameData->saveData->saves.push_back(TVariable(name, VariableType::Int, value));
    return true;
}

void HeartBank::OnWin() {
    round_ = {};
    round_.won = true;
    round_.points = _tower ? _tower->Points() : 0;
    round_.bones = _eb ? _eb->boneResult : 0;
    round_.marker = TowerMarkers::MarkerFor(round_.bones, round_.points);
    const std::int32_t top = _tower ? _tower->topMultiplier : 5;
    round_.multiplier = TowerMarkers::MultiplierFor(round_.marker, round_.points, top);
    round_.hearts = HeartsEarned();
    // Multiplied in 64 bits before clamping: 30 hearts at 5 give 150, and a product too large for
    // 32 bits stops at the maximum.
    round_.banked = SaturatingAdd(static_cast<std::int64_t>(round_.hearts) * round_.multiplier, 0);
    round_.bankBefore = Bank();
    round_.bankAfter = SaturatingAdd(round_.bankBefore, round_.banked);
    round_.share = 100;
    round_.best = 100;
    // Into the record in memory only: the game manager's WinListener, next on this channel,
    // stores the record with the level's advance.
    if (!Put(bankName, round_.bankAfter)) round_.bankAfter = round_.bankBefore;
    if (level_) Put(BestName(), 100);
}

void HeartBank::OnLose() {
    round_ = {};
    round_.lost = true;
    round_.points = _tower ? _tower->Points() : 0;
    round_.hearts = HeartsEarned();
    round_.bankBefore = round_.bankAfter = Bank();
    round_.share = ShareRun();
    const std::string best = BestName();
    const std::int32_t stored = gameData ? Stored(*gameData, best) : 0;
    // With 40 stored, a run of 55 gives 55 and is saved below, while a run of 30 leaves 40 and
    // returns. A missing entry reads as 0, so a share of 0 then writes nothing.
    round_.best = std::max(stored, round_.share);
    if (!gameData || !level_ || round_.share <= stored) return;
    if (gameData->HasKey(best)) {
        // An entry of another type is left untouched, as in Put.
        if (gameData->GetVariable(best).type == VariableType::Int) {
            gameData->SetSave(best, round_.share);
        }
    } else {
        gameData->AddSaveValue(TVariable(best, VariableType::Int, round_.share));
    }
}

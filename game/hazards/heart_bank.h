#pragma once
// HeartBank: the hearts a player keeps. The level's own count (ScoreSystem, shown in the
// HUD) starts afresh every round; a won round pays it into the bank, multiplied by the
// tower marker reached (TowerMarkers), and the bank lives in the stored record as the Int
// variable `bankName` ("Hearts"). A record without it (every record made before the bank
// existed) reads as 0, with nothing logged; the variable is appended at the first win.
//
// When: OnWin, the moment the end figure's rise completes with a win. The QuorMono hooks hear
// a channel before its GameEventListeners, so this runs just before the game manager's
// WinListener, which advances "Level" and stores the record: the bank is written into the
// record in memory here and goes to the store in that same save, before any count-up shows.
// A lost round banks nothing.
//
// It also keeps each level's best run, the Int `bestPrefix` + the level number ("Best 3"):
// the share of the track the dog got through, in whole percent (100 for a win). A loss that
// beats the stored best stores it at OnLose (a save of its own; the bank is untouched); a
// win writes 100 into the same save as the bank.
//
// round() tells the result panels what this round came to.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "template/core/quor_mono.h"
#include "template/managers/save_data.h"

class EndBehaviours;
class ProgressBar;
class ScoreSystem;
class TowerMarkers;

class HeartBank : public QuorMono {
public:
    HeartBank() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    /// The level's hearts (the dog's ScoreSystem).
    engine::Ref<ScoreSystem> score;
    /// The finish: the bones it took.
    engine::Ref<EndBehaviours> _eb;
    /// The tower's count and multipliers.
    engine::Ref<TowerMarkers> _tower;
    /// How far the dog got.
    engine::Ref<ProgressBar> progress;
    /// The record's variable that holds the bank.
    std::string bankName = "Hearts";
    /// The record's variables of the levels' best runs: this and the level number.
    std::string bestPrefix = "Best ";

    // --- The round ---------------------------------------------------------------------

    struct Round {
        bool won = false;
        bool lost = false;
        std::int32_t bones = 0;       ///< carried to the tower
        std::int32_t marker = 0;      ///< reached, 1 .. points - 1 on a win
        std::int32_t points = 0;      ///< the tower's markers
        std::int32_t hearts = 0;      ///< the level's hearts this round
        std::int32_t multiplier = 0;  ///< the marker's
        std::int32_t banked = 0;      ///< hearts x multiplier, paid into the bank
        std::int32_t bankBefore = 0;
        std::int32_t bankAfter = 0;
        std::int32_t share = 0;  ///< percent of the track run
        std::int32_t best = 0;   ///< percent, the level's best including this round
    };
    /// This round, as far as it has gone (reset at OnStart).
    [[nodiscard]] const Round& round() const { return round_; }
    /// The level this round plays, once known.
    [[nodiscard]] std::optional<std::int32_t> level() const { return level_; }

    /// The Int variable `name` of the record, 0 when it has none (nothing is logged) or when
    /// it holds another type.
    [[nodiscard]] static std::int32_t Stored(const GameData& data, const std::string& name);
    [[nodiscard]] static std::int32_t Stored(const Quorrin::Managers::SaveData& record,
                                             const std::string& name);
    /// The bank as it stands in the record in memory.
    [[nodiscard]] std::int32_t Bank() const;

protected:
    void OnLoad(TVariable level) override;
    void OnStart() override;
    void OnWin() override;
    void OnLose() override;

private:
    [[nodiscard]] std::int32_t HeartsEarned() const;
    [[nodiscard]] std::int32_t ShareRun() const;
    [[nodiscard]] std::string BestName() const;
    /// Sets the Int `name` in the record in memory (appending it if missing); not stored.
    /// False when the record holds `name` with another type (logged, nothing changed).
    bool Put(const std::string& name, std::int32_t value);

    Round round_;
    std::optional<std::int32_t> level_;
    std::int32_t scoreAtStart_ = 0;
};

#pragma once
// HeartBankLabel: shows the heart bank (HeartBank) as a plain number, on the title and in
// the game's HUD.
//
// Where the number comes from: with a game manager in the scene, the record it holds in
// memory (the game scene); without one (the title, which loads no record), the record as
// stored under gameData's key, read once in the first-frame step without changing
// anything. A store or record that cannot be read, or a record without the bank, shows 0.
// Every late step before the round's outcome the label follows the record (the text changes
// only when the number does); from the outcome on it keeps its number, and once Show has
// been called the win panel's count-up drives it.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/label.h"
#include "template/core/game_data.h"

class HeartBankLabel : public engine::Component {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The game's data: the record and its key.
    engine::Ref<GameData> gameData;
    /// The record's variable that holds the bank.
    std::string bankName = "Hearts";
    /// Shows the number.
    engine::Ref<engine::Label> label;

    // --- Operations --------------------------------------------------------------------

    /// Shows `bank` from now on, whatever the record says.
    void Show(std::int32_t bank);
    /// The number shown last.
    [[nodiscard]] std::optional<std::int32_t> shown() const { return shown_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    [[nodiscard]] std::int32_t Current() const;
    void Set(std::int32_t bank);

    std::optional<std::int32_t> stored_;  // read from the store, when there is no manager
    std::optional<std::int32_t> shown_;
    bool held_ = false;
};

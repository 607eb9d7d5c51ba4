#include "game/ui/heart_bank_label.h"

#include "engine/core/prefs.h"
#include "game/hazards/heart_bank.h"
#include "template/managers/game_manager.h"
#include "template/managers/save_manager.h"

void HeartBankLabel::Start() {
    if (Quorrin::Managers::GameManager::Instance() || !gameData) {
        Set(Current());
        return;
    }
    // No manager has loaded the record: read it as stored, and touch nothing.
    stored_ = 0;
    engine::Result<std::optional<std::string>> read = engine::Prefs().Read(gameData->fileName);
    if (read && read.value()) {
        if (auto record = Quorrin::Managers::SaveManager::FromText(*read.value())) {
            stored_ = HeartBank::Stored(*record, bankName);
        }
    }
    Set(*stored_);
}

void HeartBankLabel::LateUpdate() {
    // A won round writes the new bank into the record before its count-up; the label keeps
    // the old number until the count-up (Show) moves it.
    if (held_ || !gameData) return;
    if (gameData->gameState == GameState::Win || gameData->gameState == GameState::Lose) return;
    Set(Current());
}

void HeartBankLabel::Show(std::int32_t bank) {
    held_ = true;
    Set(bank);
}

std::int32_t HeartBankLabel::Current() const {
    if (stored_) return *stored_;
    return gameData ? HeartBank::Stored(*gameData, bankName) : 0;
}

void HeartBankLabel::Set(std::int32_t bank) {
    if (shown_ == bank) return;
    shown_ = bank;
    if (label) label->SetText(std::to_string(bank));
}

/*
 * Shows how a round ended, using what was noted when it began. OnLoad and OnStart note the level,
 * OnStart also takes the score as a baseline, and OnEnd combines both with the state in GameData
 * to fill the texts and choose the panel.
 */
#include "game/ui/result_panels.h"

#include <string>

#include "engine/core/log.h"
#include "game/hazards/score_system.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// Without a score component both the baseline and the final reading are 0, so the round shows 0
// hearts.
std::int32_t ResultPanels::Score() const {
    return score ? score->_score : 0;
}

// A score of 7 at OnStart and 19 now gives 12 hearts.
std::int32_t ResultPanels::HeartsEarned() const {
    return Score() - scoreAtStart_;
}

void ResultPanels::HidePanels() {
    SetActive(winPanel, false);
    SetActive(losePanel, false);
}

void ResultPanels::OnAwake() {
    HidePanels();
}

void ResultPanels::OnLoad(TVariable level) {
    if (level.type == VariableType::Int) levelPlayed_ = level.intValue;
}

void ResultPanels::OnStart() {
    // HasKey first: a record without "Level" has been reported by the game manager already.
    if (gameData && gameData->HasKey("Level")) {
        const TVariable level = gameData->GetVariable("Level");
        // An integer in the record replaces the OnLoad payload; any other type leaves the level
        // noted earlier.
        if (level.type == VariableType::Int) levelPlayed_ = level.intValue;
    }
    scoreAtStart_ = Score();
}

void ResultPanels::OnEnd() {
    if (!gameData) return;
    // One line per round for the trace: which level, how it ended, the hearts it earned.
    const std::string played = levelPlayed_ ? "Level " + std::to_string(*levelPlayed_) : "The level";
    const std::string hearts = std::to_string(HeartsEarned());
    if (gameData->gameState == GameState::Win) {
        engine::Log::Info("round", played + " complete with " + hearts + " hearts");
    } else if (gameData->gameState == GameState::Lose) {
        engine::Log::Info("round", played + " lost with " + hearts + " hearts");
    }
    switch (gameData->gameState) {
        case GameState::Win:
            if (winTitle && levelPlayed_) {
                winTitle->SetText(titlePrefix + std::to_string(*levelPlayed_) + titleSuffix);
            }
            if (heartsText) heartsText->SetText(heartsPrefix + std::to_string(HeartsEarned()));
            // The other panel is hidden first, so the two are not left active together.
            SetActive(losePanel, false);
            SetActive(winPanel, true);
            break;
        case GameState::Lose:
            SetActive(winPanel, false);
            SetActive(losePanel, true);
            break;
        case GameState::Start:
        case GameState::Play:
            break;
    }
}

/*
 * Turns the end of a round into the win or lose panel and a log line. OnLoad and OnStart remember
 * the level and the starting score; OnEnd later reads both, with the game state, to choose a
 * panel. Labels are filled before their panel is switched on, and the other panel is switched off
 * first. On a win a routine then counts the bank total up over the following frames. Unset
 * references are skipped, so a scene can wire just the parts it uses.
 */
#include "game/ui/result_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/hazards/heart_bank.h"
#include "game/hazards/hit_feedback.h"
#include "game/hazards/score_system.h"
#include "game/ui/heart_bank_label.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

std::int32_t ResultPanels::Score() const {
    return score ? score->_score : 0;
}

std::int32_t ResultPanels::HeartsEarned() const {
    // A score of 40 at OnStart and 52 now gives 12; without a score component both readings are 0.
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
    // A payload of another type keeps the level known so far.
    if (level.type == VariableType::Int) levelPlayed_ = level.intValue;
}

void ResultPanels::OnStart() {
    // HasKey first: a record without "Level" has been reported by the game manager already.
    if (gameData && gameData->HasKey("Level")) {
        const TVariable level = gameData->GetVariable("Level");
        if (level.type == VariableType::Int) levelPlayed_ = level.intValue;
    }
    scoreAtStart_ = Score();
}

void ResultPanels::OnEnd() {
    if (!gameData) return;
    // One line per round for the trace: which level, how it ended, the hearts it earned.
    const std::string played =
        levelPlayed_ ? "Level " + std::to_string(*levelPlayed_) : "The level";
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
            ShowWinDetails();
            SetActive(losePanel, false);
            SetActive(winPanel, true);
            break;
        case GameState::Lose:
            ShowLoseDetails();
            SetActive(winPanel, false);
            SetActive(losePanel, true);
            break;
        case GameState::Start:
        case GameState::Play:
            break;
    }
}

void ResultPanels::ShowWinDetails() {
    if (!bank) return;
    const HeartBank::Round& round = bank->round();
    if (bonesText) {
        // The highest marker is shown as points - 1, so 5 points read "of 4". The max keeps a
        // round without points at "of 0" instead of "of -1".
        bonesText->SetText(std::to_string(round.bones) + (round.bones == 1 ? " bone" : " bones") +
                           ", marker " + std::to_string(round.marker) + " of " +
                           std::to_string(std::max(0, round.points - 1)));
    }
    if (multiplierText) {
        multiplierText->SetText(std::to_string(round.hearts) + " ×" +
                                std::to_string(round.multiplier) + " = " +
                                std::to_string(round.banked));
    }
    if (bankText) bankText->SetText(std::to_string(round.bankBefore));
    if (hudBank) hudBank->Show(round.bankBefore);
    // The totals go in by value, because the routine outlives this call and its reference to the
    // round.
    StartRoutine(CountUp(round.bankBefore, round.bankAfter));
}

void ResultPanels::ShowLoseDetails() {
    // Without a hits reference the label is cleared, so designer text does not remain as a reason.
    if (reasonText) reasonText->SetText(hits ? hits->LoseReason() : std::string());
    if (!bank) return;
    const HeartBank::Round& round = bank->round();
    if (progressText) progressText->SetText(std::to_string(round.share) + "% of the track");
    if (bestText) bestText->SetText("Best " + std::to_string(round.best) + "%");
}

engine::Routine ResultPanels::CountUp(std::int32_t from, std::int32_t to) {
    co_await engine::WaitSeconds{countDelay};
    const double start = world().time();
    for (;;) {
        // A countSeconds of 0 or less gives t = 1 at once: the final total shows in one step, with
        // no division by zero.
        const double t = countSeconds > 0.0f ? (world().time() - start) / countSeconds : 1.0;
        // Fast at first, slow near the end: from 10 to 30 at t = 0.5 this is 1 - 0.5 * 0.5 = 0.75,
        // which shows 25. Capping t at 1 keeps a late frame from overshooting.
        const double eased = 1.0 - (1.0 - std::min(1.0, t)) * (1.0 - std::min(1.0, t));
        const auto shown =
            static_cast<std::int32_t>(std::lround(from + (static_cast<double>(to) - from) * eased));
        if (bankText) bankText->SetText(std::to_string(shown));
        if (hudBank) hudBank->Show(shown);
        if (t + 1e-6 >= 1.0) break;
        co_await engine::NextFrame{};
    }
}

#pragma once
// ResultPanels: the end of a round on the screen. When the round ends (OnEnd, the game
// manager's delay after the outcome) it shows the win panel or the lose panel, by the
// round's state in GameData:
//
//   Win    the win panel: "Level 3 complete" (the level just played) and the hearts earned
//   Lose   the lose panel ("Try again")
//   other  nothing (an end left over from a round that was reset meanwhile)
//
// The level is the one the round was loaded with: the OnLoad payload, checked again at
// OnStart (also when the component is enabled mid-round). It must be remembered, because a
// win advances and stores the level number before OnEnd comes. The hearts earned are the
// score's points since OnStart (the score component lives as long as the scene, which is
// reloaded for every round; counting from OnStart also keeps a reset round's count right).
// Each new round (OnAwake) hides both panels again; without a known level the title keeps
// its designer text. The panels' buttons are scene wiring: they load the next round
// (GoToGameScene.LoadGameScene) when released. Each end is also logged, "Level 3 complete
// with 12 hearts" or "Level 3 lost with 4 hearts", so a trace shows what a round earned.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/label.h"
#include "template/core/quor_mono.h"

class HeartBank;
class HeartBankLabel;
class HitFeedback;
class ScoreSystem;

class ResultPanels : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// Shown when a won round ends; inactive in the scene.
    engine::Ref<engine::GameObject> winPanel;
    /// Shown when a lost round ends; inactive in the scene.
    engine::Ref<engine::GameObject> losePanel;
    /// The win panel's title: titlePrefix, the level played, titleSuffix.
    engine::Ref<engine::Label> winTitle;
    std::string titlePrefix = "Level ";
    std::string titleSuffix = " complete";
    /// The hearts earned this round: heartsPrefix and the number.
    engine::Ref<engine::Label> heartsText;
    std::string heartsPrefix = "+";
    /// Where the hearts are counted (the dog's ScoreSystem).
    engine::Ref<ScoreSystem> score;
    /// The round's result in hearts and track; empty: the panels show only the above.
    engine::Ref<HeartBank> bank;
    /// What hit the dog.
    engine::Ref<HitFeedback> hits;
    engine::Ref<engine::Label> bonesText;
    engine::Ref<engine::Label> multiplierText;
    engine::Ref<engine::Label> bankText;
    engine::Ref<HeartBankLabel> hudBank;
    float countDelay = 0.4f;
    float countSeconds = 1.5f;
    engine::Ref<engine::Label> reasonText;
    engine::Ref<engine::Label> progressText;
    engine::Ref<engine::Label> bestText;

    // --- State -------------------------------------------------------------------------

    /// The level of this round, once known.
    [[nodiscard]] std::optional<std::int32_t> levelPlayed() const { return levelPlayed_; }
    /// The hearts earned since the round started.
    [[nodiscard]] std::int32_t HeartsEarned() const;

protected:
    void OnAwake() override;
    void OnLoad(TVariable level) override;
    void OnStart() override;
    void OnEnd() override;

private:
    void HidePanels();
    void ShowWinDetails();
    void ShowLoseDetails();
    engine::Routine CountUp(std::int32_t from, std::int32_t to);
    [[nodiscard]] std::int32_t Score() const;

    std::optional<std::int32_t> levelPlayed_;
    std::int32_t scoreAtStart_ = 0;
};

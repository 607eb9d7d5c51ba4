#pragma once
// SDKController: starts the outside services and turns the round's hooks into the
// publisher's level events, each with the level number and the attempt number.
//
//   creation  the services start (SDKSettings::OnStart), the game start is reported,
//             attemptNum = 0, the publisher's debug overlay is hidden
//   OnLoad    currentLevel = the loaded "Level" (an Int; anything else is logged as an
//             error and leaves currentLevel as it was)
//   OnPlay    attemptNum + 1, level start (currentLevel, attemptNum)
//   OnLose    level failure (currentLevel, attemptNum)
//   OnWin     level completion (currentLevel, attemptNum), then attemptNum = 0
//
// So start, fail, start, fail, start, win on level 4 reports attempts 1, 1, 2, 2, 3, 3, and
// the next level's first start attempt 1; a play before any load reports level 0.
//
// It must sit on a persistent object of the game scene: every round ends with a reload of
// that scene, and a controller made afresh each round would report the game start every
// round and count every attempt as the first. Made once, it starts the services once per
// run and counts attempts across rounds. The numbers are not saved.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "sdk/sdk_settings.h"
#include "template/core/quor_mono.h"

class SDKController : public QuorMono {
public:
    // --- Designer fields ---------------------------------------------------------------

    /// The SDK settings asset.
    engine::Ref<SDKSettings> settings;
    /// The current attempt at the current level; 0 before the first start.
    std::int32_t attemptNum = 0;
    /// The level of the last load; 0 until the first.
    std::int32_t currentLevel = 0;

protected:
    void Awake() override;
    void OnLoad(TVariable level) override;
    void OnPlay() override;
    void OnLose() override;
    void OnWin() override;
};

/// Hides the publisher's debug overlay before its first frame.
class TarskSDKSetup : public engine::Component {
public:
    TarskSDKSetup() { takesFrameSteps_ = false; }

    /// Hides the publisher's debug overlay.
    void HideTarskDebugger();

protected:
    void Start() override;
};

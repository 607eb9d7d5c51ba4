/*
 * Reports the round's hooks to whichever services are current at that moment, numbering attempts
 * across losses until a win.
 */
#include "sdk/sdk_controller.h"

#include "engine/core/log.h"
#include "sdk/services.h"

void SDKController::Awake() {
    // The services must be started before the game start is reported to them.
    if (settings) settings->OnStart();
    sdk::CurrentServices().GameStarted();
    attemptNum = 0;
    sdk::CurrentServices().HideDebugOverlay();
}

void SDKController::OnLoad(TVariable level) {
    if (level.type != VariableType::Int) {
        engine::Log::Error("sdk", "SDKController: the loaded level is not an Int; level stays " +
                                      std::to_string(currentLevel));
        return;
    }
    currentLevel = level.intValue;
}

void SDKController::OnPlay() {
    // Counted before reporting, so the first play after a win is attempt 1.
    ++attemptNum;
    sdk::CurrentServices().LevelStarted(currentLevel, attemptNum);
}

void SDKController::OnLose() {
    sdk::CurrentServices().LevelFailed(currentLevel, attemptNum);
}

void SDKController::OnWin() {
    // Reported before the reset, so it carries the winning attempt's number.
    sdk::CurrentServices().LevelCompleted(currentLevel, attemptNum);
    attemptNum = 0;
}

void TarskSDKSetup::HideTarskDebugger() {
    sdk::CurrentServices().HideDebugOverlay();
}

void TarskSDKSetup::Start() {
    HideTarskDebugger();
}

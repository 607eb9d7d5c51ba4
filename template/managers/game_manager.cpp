#include "template/managers/game_manager.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "template/managers/save_manager.h"

namespace Quorrin::Managers {

namespace {
void RaiseIfSet(const engine::Ref<GameEvent>& channel) {
    if (GameEvent* c = channel.Get()) c->Raise();
}
}  // namespace

void GameManager::Start() {
    world().SetTargetFrameRate(60);
    if (!gameData) {
        engine::Log::Error("game", "GameManager on " + Describe() + " has no gameData");
        return;
    }
    gameData->saveData = SaveManager::Load(gameData->fileName);
    StartRoutine(InitializeGame());
}

engine::Routine GameManager::InitializeGame() {
    gameData->gameState = GameState::Start;
    // One wait object, handed back for all three waits.
    engine::EndOfFrame wait;
    RaiseIfSet(OnAwake);
    co_await wait;
    if (GameEventGeneric* c = OnLoad.Get()) c->Raise(gameData->GetVariable("Level"));
    co_await wait;
    if (GameEventGeneric* c = OnLoadComplete.Get()) c->Raise(gameData->GetVariable("Level"));
    co_await wait;
    RaiseIfSet(OnStart);
}

engine::Routine GameManager::EndRoutine() {
    const double delay = gameData->endDelay > 0.0f ? gameData->endDelay : 0.0f;
    co_await engine::WaitSeconds{delay};
    endRoutine = {};
    RaiseIfSet(OnEnd);
}

// The entry points below are wired from designer data; without game data (Start has said so)
// there is no round to play, so they do nothing rather than crash.

void GameManager::PlayGame() {
    if (!gameData) return;
    gameData->gameState = GameState::Play;
    RaiseIfSet(OnPlay);
}

void GameManager::WinListener() {
    if (!gameData || gameData->gameState == GameState::Win) return;
    gameData->gameState = GameState::Win;
    const TValue level = gameData->GetVariable("Level").Value();
    if (const auto* n = std::get_if<std::int32_t>(&level)) {
        // A stored record may hold any 32-bit number; the last level repeats rather than
        // overflowing into a negative one.
        const std::int32_t next = *n < std::numeric_limits<std::int32_t>::max() ? *n + 1 : *n;
        gameData->SetSave("Level", next);
        SaveManager::Save(gameData->fileName, gameData->saveData.get());
    } else {
        // The round must still end; only the advance is impossible.
        engine::Log::Error("game", "The stored \"Level\" is not an Int; the level stays as it is");
    }
    endRoutine = StartRoutine(EndRoutine());
}

void GameManager::LoseListener() {
    if (!gameData || gameData->gameState == GameState::Lose) return;
    gameData->gameState = GameState::Lose;
    endRoutine = StartRoutine(EndRoutine());
}

void GameManager::ResetGame() {
    if (!gameData) return;
    RaiseIfSet(OnReset);
    StartRoutine(InitializeGame());
}

}  // namespace Quorrin::Managers

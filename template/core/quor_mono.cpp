/*
 * Connects a component to the round: enabling finds the game manager, takes its data and
 * subscribes the hooks to its channels, and disabling undoes exactly those subscriptions. Between
 * the two, the channels call the hooks while Update picks the per-frame hook from the shared game
 * state. Win and Lose go the other way, raising the manager's channels without touching the state
 * here.
 */
#include "template/core/quor_mono.h"

#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "template/managers/game_manager.h"

using Quorrin::Managers::GameManager;

bool QuorMono::IsPlaying() const {
    return gameData && gameData->gameState == GameState::Play;
}

std::int32_t QuorMono::LevelIndex() const {
    GameManager* manager = gameManager.Get();
    if (!manager || !manager->gameData) {
        throw engine::InvalidCastException("There is no game data to read \"Level\" from");
    }
    // When "Level" is missing, GetVariable returns the empty variable, whose type is Bool, so
    // AsInt throws on a bool rather than yielding 0.
    return AsInt(manager->gameData->GetVariable("Level").Value());
}

// While this component is enabled its own OnWin hook is among the channel's subscribers, so it can
// run before this call returns.
void QuorMono::Win() {
    if (GameManager* manager = gameManager.Get(); manager && manager->OnWin) {
        manager->OnWin->Raise();
    }
}

void QuorMono::Lose() {
    if (GameManager* manager = gameManager.Get(); manager && manager->OnLose) {
        manager->OnLose->Raise();
    }
}

void QuorMono::OnEnable() {
    GameManager* manager = GameManager::Instance();
    gameManager = engine::Ref<GameManager>(manager);
    if (!manager) {
        engine::Log::Error("game", Describe() + " found no GameManager to follow");
        return;
    }
    gameData = GameManager::Instance()->gameData;

    // The positions are a contract with OnDisable: the same index must be paired with the same
    // hook in both methods, and 1 and 2 are the payload channels.
    subscribed_ = {engine::Ref<GameEvent>(manager->OnAwake),
                   manager->OnLoad,
                   manager->OnLoadComplete,
                   manager->OnStart,
                   manager->OnPlay,
                   manager->OnWin,
                   manager->OnLose,
                   manager->OnEnd,
                   manager->OnReset};
    if (GameEvent* c = subscribed_[0].Get()) c->Methods.AddListener<&QuorMono::OnAwake>(this);
    // A payload raise invokes GenericMethod and not Methods, so the load hooks must subscribe
    // there. A channel that is not a GameEventGeneric fails the cast and its hook is left
    // unsubscribed.
    if (auto* c = dynamic_cast<GameEventGeneric*>(subscribed_[1].Get())) {
        c->GenericMethod.AddListener<&QuorMono::OnLoad>(this);
    }
    if (auto* c = dynamic_cast<GameEventGeneric*>(subscribed_[2].Get())) {
        c->GenericMethod.AddListener<&QuorMono::OnLoadComplete>(this);
    }
    if (GameEvent* c = subscribed_[3].Get()) c->Methods.AddListener<&QuorMono::OnStart>(this);
    if (GameEvent* c = subscribed_[4].Get()) c->Methods.AddListener<&QuorMono::OnPlay>(this);
    if (GameEvent* c = subscribed_[5].Get()) c->Methods.AddListener<&QuorMono::OnWin>(this);
    if (GameEvent* c = subscribed_[6].Get()) c->Methods.AddListener<&QuorMono::OnLose>(this);
    if (GameEvent* c = subscribed_[7].Get()) c->Methods.AddListener<&QuorMono::OnEnd>(this);
    if (GameEvent* c = subscribed_[8].Get()) c->Methods.AddListener<&QuorMono::OnReset>(this);

    // Catches up a component enabled after the start was announced. It comes last so that the hook
    // already finds gameData, gameManager and the subscriptions in place; OnPlay is not replayed.
    if (gameData && gameData->gameState == GameState::Play) OnStart();
}

void QuorMono::OnDisable() {
    // Works from the remembered channels instead of asking the manager again, so removal reaches
    // the right ones even if the manager is gone or its channel fields have changed.
    if (GameEvent* c = subscribed_[0].Get()) c->Methods.RemoveListener<&QuorMono::OnAwake>(this);
    if (auto* c = dynamic_cast<GameEventGeneric*>(subscribed_[1].Get())) {
        c->GenericMethod.RemoveListener<&QuorMono::OnLoad>(this);
    }
    if (auto* c = dynamic_cast<GameEventGeneric*>(subscribed_[2].Get())) {
        c->GenericMethod.RemoveListener<&QuorMono::OnLoadComplete>(this);
    }
    if (GameEvent* c = subscribed_[3].Get()) c->Methods.RemoveListener<&QuorMono::OnStart>(this);
    if (GameEvent* c = subscribed_[4].Get()) c->Methods.RemoveListener<&QuorMono::OnPlay>(this);
    if (GameEvent* c = subscribed_[5].Get()) c->Methods.RemoveListener<&QuorMono::OnWin>(this);
    if (GameEvent* c = subscribed_[6].Get()) c->Methods.RemoveListener<&QuorMono::OnLose>(this);
    if (GameEvent* c = subscribed_[7].Get()) c->Methods.RemoveListener<&QuorMono::OnEnd>(this);
    if (GameEvent* c = subscribed_[8].Get()) c->Methods.RemoveListener<&QuorMono::OnReset>(this);
    // Emptying the slots keeps old channels from lingering if the next enable finds no manager and
    // returns early.
    for (auto& c : subscribed_) c.Reset();
}

void QuorMono::Update() {
    // Without game data, and equally in Win or Lose, the frame goes to OnStartUpdate.
    if (gameData && gameData->gameState == GameState::Play) {
        OnPlayUpdate();
    } else {
        OnStartUpdate();
    }
}

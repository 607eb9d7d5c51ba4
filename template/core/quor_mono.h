#pragma once
// QuorMono: the base of every component that follows the round.
//
// While enabled it is subscribed to nine of the game manager's channels (all but OnVideo)
// and receives them as the hooks below; every frame it calls OnPlayUpdate while the state
// is Play and OnStartUpdate otherwise. A component enabled during play gets OnStart at once.
// Because the hooks are run-time subscribers of the channels' response lists, a raise
// reaches every QuorMono before the channel's GameEventListener components. Subclasses
// override only the hooks they need.

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "template/core/game_data.h"
#include "template/core/tvariable.h"
#include "template/events/game_event.h"

namespace Quorrin::Managers {
class GameManager;
}

class QuorMono : public engine::Component {
public:
    /// Whether the round is in play.
    [[nodiscard]] bool IsPlaying() const;

protected:
    /// Both set each time the component is enabled.
    engine::Ref<GameData> gameData;
    engine::Ref<Quorrin::Managers::GameManager> gameManager;

    /// The stored "Level" as an int, read afresh; throws engine::InvalidCastException when
    /// the record holds no Int "Level".
    [[nodiscard]] std::int32_t LevelIndex() const;

    virtual void OnVideo() {}
    virtual void OnAwake() {}
    virtual void OnLoad(TVariable) {}
    virtual void OnLoadComplete(TVariable) {}
    virtual void OnStart() {}
    virtual void OnStartUpdate() {}
    virtual void OnPlay() {}
    virtual void OnPlayUpdate() {}
    virtual void OnWin() {}
    virtual void OnLose() {}
    virtual void OnEnd() {}
    virtual void OnReset() {}

    /// Raises the game manager's OnWin (if set); the manager's WinListener does the rest.
    void Win();
    /// Raises the game manager's OnLose (if set).
    void Lose();

    void OnEnable() final;
    void OnDisable() final;
    void Update() final;

private:
    // The channels subscribed to at enable, so the hooks can always be removed again.
    std::array<engine::Ref<GameEvent>, 9> subscribed_{};
};

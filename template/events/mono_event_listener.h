#pragma once
// MonoEventListener: base for components that answer one plain channel in code. While
// enabled, its OnEventRaised is a run-time subscriber of the channel's Methods, so it runs
// before the channel's GameEventListener components.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "template/events/game_event.h"

class MonoEventListener : public engine::Component {
public:
    /// The channel to listen to; must be set.
    engine::Ref<GameEvent> gameEvent;

    virtual void OnEventRaised() = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The channel subscribed to, so the subscription can always be removed.
    engine::Ref<GameEvent> subscribed_;
};

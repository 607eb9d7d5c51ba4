/*
 * Ties registration with the channel to the component's enabled state and answers raises by
 * invoking a response list.
 */
#include "template/events/game_event_listener.h"

namespace Quorrin::Utility {

void GameEventListener::OnEnable() {
    if (GameEvent* channel = Event.Get()) channel->RegisterListener(this);
}

void GameEventListener::OnDisable() {
    if (GameEvent* channel = Event.Get()) channel->UnregisterListener(this);
}

bool GameEventListener::CheckGeneric() const {
    return dynamic_cast<GameEventGeneric*>(Event.Get()) != nullptr;
}

void GameEventListener::OnEventRaised(TVariable _value) {
    // The channel's class decides, so a plain raise of a payload channel still invokes
    // ResponseGeneric, with the empty payload.
    if (CheckGeneric()) {
        ResponseGeneric.Invoke(_value);
    } else {
        Response.Invoke();
    }
}

}  // namespace Quorrin::Utility

/*
 * Keeps a run-time subscription on the channel's Methods while the component is enabled.
 */
#include "template/events/mono_event_listener.h"

#include "engine/core/log.h"

void MonoEventListener::OnEnable() {
    GameEvent* channel = gameEvent.Get();
    if (!channel) {
        engine::Log::Error("events", "MonoEventListener on " + Describe() + " has no gameEvent");
        return;
    }
    channel->Methods.AddListener<&MonoEventListener::OnEventRaised>(this);
    // Remembered because gameEvent may be reassigned while enabled; OnDisable then still
    // unsubscribes from the channel used here.
    subscribed_ = gameEvent;
}

void MonoEventListener::OnDisable() {
    if (GameEvent* channel = subscribed_.Get()) {
        channel->Methods.RemoveListener<&MonoEventListener::OnEventRaised>(this);
    }
    subscribed_.Reset();
}

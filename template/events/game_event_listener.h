#pragma once
// GameEventListener: a component that answers one channel with response lists filled in
// the scene. It registers with its channel while enabled; on a raise it invokes
// ResponseGeneric (with the payload) when its channel is a payload channel, else Response.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/response_list.h"
#include "template/core/tvariable.h"
#include "template/events/game_event.h"

namespace Quorrin::Utility {

class GameEventListener : public engine::Component {
public:
    GameEventListener() { takesFrameSteps_ = false; }

    /// The channel to listen to.
    engine::Ref<GameEvent> Event;
    /// Invoked when a plain channel is raised.
    engine::ResponseList<> Response;
    /// Invoked with the payload when a payload channel is raised.
    engine::ResponseList<TVariable> ResponseGeneric;

    /// Called by the channel during a raise.
    void OnEventRaised(TVariable _value);

    void VisitRefs(engine::RefRemapper& remap) override {
        remap(Response);
        remap(ResponseGeneric);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Whether the channel is a payload channel; decides which response list answers.
    [[nodiscard]] bool CheckGeneric() const;
};

}  // namespace Quorrin::Utility

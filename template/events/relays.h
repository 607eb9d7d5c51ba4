#pragma once
// Relay components: let a scene attach responses to a phase of the round without code.
// Each is a QuorMono that turns one (or every) lifecycle hook into the invocation of a
// response list filled in by the designer, with the base's timing: relays answer a raise
// before the channel's GameEventListener components, hear the load channels only through a
// payload raise, and a start relay also fires at enable while the round is in play.

#include <vector>

#include "engine/core/handle.h"
#include "engine/core/response_list.h"
#include "template/core/quor_mono.h"
#include "template/events/game_event_listener.h"

/// Base of the one-phase relays: `Raise()` invokes `Response`.
class QuorMonoEvent : public QuorMono {
public:
    engine::ResponseList<> Response;

    void VisitRefs(engine::RefRemapper& remap) override { remap(Response); }

protected:
    virtual void Raise() { Response.Invoke(); }
};

namespace Quorrin::EventUtilities {

class OnAwakeEvent : public QuorMonoEvent {
protected:
    void OnAwake() override { Raise(); }
};
class OnStartEvent : public QuorMonoEvent {
protected:
    void OnStart() override { Raise(); }
};
class OnPlayEvent : public QuorMonoEvent {
protected:
    void OnPlay() override { Raise(); }
};
class OnWinEvent : public QuorMonoEvent {
protected:
    void OnWin() override { Raise(); }
};
class OnLoseEvent : public QuorMonoEvent {
protected:
    void OnLose() override { Raise(); }
};
class OnEndEvent : public QuorMonoEvent {
protected:
    void OnEnd() override { Raise(); }
};
class OnResetEvent : public QuorMonoEvent {
protected:
    void OnReset() override { Raise(); }
};
/// Never fires: no channel reaches the OnVideo hook.
class OnVideoEvent : public QuorMonoEvent {
protected:
    void OnVideo() override { Raise(); }
};

/// Invokes `Response` with the payload of every OnLoad raise.
class OnLoadEvent : public QuorMono {
public:
    engine::ResponseList<TVariable> Response;
    void VisitRefs(engine::RefRemapper& remap) override { remap(Response); }

protected:
    void OnLoad(TVariable payload) override { Response.Invoke(payload); }
};

/// Invokes `Response` with the payload of every OnLoadComplete raise.
class OnLoadCompleteEvent : public QuorMono {
public:
    engine::ResponseList<TVariable> Response;
    void VisitRefs(engine::RefRemapper& remap) override { remap(Response); }

protected:
    void OnLoadComplete(TVariable payload) override { Response.Invoke(payload); }
};

}  // namespace Quorrin::EventUtilities

namespace Quorrin::Utility {

/// One response list per hook of the base. `ResponseVideo` is never invoked (no channel
/// reaches OnVideo); `eventEnum` and `eventListeners` are designer notes, not read at run time.
class AllTemplateEventsListener : public QuorMono {
public:
    enum class EventEnum : std::int32_t {
        Video = 0,
        Awake = 1,
        Load = 2,
        Load_Complete = 3,
        Start = 4,
        Play = 5,
        Win = 6,
        Lose = 7,
        End = 8,
        Reset = 9,
    };

    EventEnum eventEnum = EventEnum::Video;
    std::vector<engine::Ref<GameEventListener>> eventListeners;
    engine::ResponseList<> ResponseVideo;
    engine::ResponseList<> ResponseAwake;
    engine::ResponseList<TVariable> ResponseLoad;
    engine::ResponseList<TVariable> ResponseLoadComplete;
    engine::ResponseList<> ResponseStart;
    engine::ResponseList<> ResponsePlay;
    engine::ResponseList<> ResponseWin;
    engine::ResponseList<> ResponseLose;
    engine::ResponseList<> ResponseEnd;
    engine::ResponseList<> ResponseReset;

    void VisitRefs(engine::RefRemapper& remap) override;

protected:
    void OnAwake() override { ResponseAwake.Invoke(); }
    void OnLoad(TVariable payload) override { ResponseLoad.Invoke(payload); }
    void OnLoadComplete(TVariable payload) override { ResponseLoadComplete.Invoke(payload); }
    void OnStart() override { ResponseStart.Invoke(); }
    void OnPlay() override { ResponsePlay.Invoke(); }
    void OnWin() override { ResponseWin.Invoke(); }
    void OnLose() override { ResponseLose.Invoke(); }
    void OnEnd() override { ResponseEnd.Invoke(); }
    void OnReset() override { ResponseReset.Invoke(); }
};

}  // namespace Quorrin::Utility

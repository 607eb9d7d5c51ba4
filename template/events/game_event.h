#pragma once
// Event channels: data assets between the code that announces a phase of the round and the
// components that react to it.
//
// A raise first invokes the channel's response list (designer entries, then run-time
// subscribers such as every QuorMono's hooks), then walks the registered
// GameEventListener components from the last registered to the first. A listener registered
// during the walk is not called in it; one unregistered during the walk, or dropped by
// Reset(), is not called after that. Removals during a walk leave a gap that is closed when
// the outermost raise ends, so the walk never steps past the list and never calls anyone
// twice. A raise allocates nothing.

#include <functional>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/response_list.h"
#include "template/core/tvariable.h"

namespace engine {
class World;
}

namespace Quorrin::Utility {
class GameEventListener;
}

class GameEvent : public engine::Asset {
public:
    /// Designer entries and run-time subscribers of the plain raise.
    engine::ResponseList<> Methods;
    /// The registered listener components, in order of registration (gaps while a raise runs).
    std::vector<engine::Ref<Quorrin::Utility::GameEventListener>> listeners;

    /// Announces the channel: Methods, then the listeners last-registered first, each with
    /// the empty payload.
    virtual void Raise();
    /// Forgets every registered listener; Methods is left alone.
    virtual void Reset();

    /// Appends the listener; a listener registered twice is called twice per raise.
    void RegisterListener(Quorrin::Utility::GameEventListener* listener);
    /// Removes the first registration of the listener, if any.
    void UnregisterListener(Quorrin::Utility::GameEventListener* listener);

    /// Registered listeners, counting each registration.
    [[nodiscard]] std::size_t ListenerCount() const;

    /// Called at the start of every raise of every channel while `world` is current (the
    /// program's trace uses it); `payload` is null for a plain raise. The observer belongs to
    /// the world; an empty function removes it.
    using RaiseObserver = std::function<void(const GameEvent& channel, const TVariable* payload)>;
    static void SetRaiseObserver(engine::World& world, RaiseObserver observer);

protected:
    void NotifyObserver(const TVariable* payload) const;
    /// Calls the listeners from last to first with the payload.
    void WalkListeners(const TVariable& payload);
    void DropListener(std::size_t index);

private:
    int walking_ = 0;
    bool gaps_ = false;
};

/// A channel that also carries a TVariable payload.
class GameEventGeneric : public GameEvent {
public:
    /// Designer entries and run-time subscribers of the payload raise.
    engine::ResponseList<TVariable> GenericMethod;

    using GameEvent::Raise;
    /// Announces the channel with a payload: GenericMethod, then the listeners with the
    /// payload. Methods is not invoked.
    void Raise(TVariable quorObject);
    /// Removes every run-time subscriber of GenericMethod; listeners and Methods stay.
    void Reset() override;
};

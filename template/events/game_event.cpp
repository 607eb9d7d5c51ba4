/*
 * Delivers a raise in a fixed order: the world's observer, then the response list, then the
 * registered listener components. The walk tolerates listeners that register, unregister, reset or
 * raise again from inside their callback. For this, walking_ counts the walks in progress and
 * gaps_ records that entries were blanked, and the list is compacted only once no walk is running.
 */
#include "template/events/game_event.h"

#include <utility>

#include "engine/core/world.h"
#include "template/events/game_event_listener.h"

using Quorrin::Utility::GameEventListener;

namespace {
// The raise observer of a world.
struct RaiseObserverOf {
    GameEvent::RaiseObserver observer;
};
// The payload listeners of a plain raise receive.
const TVariable& EmptyPayload() {
    // One shared instance serves every plain raise, so none has to build a variable.
    static const TVariable empty;
    return empty;
}
}  // namespace

void GameEvent::SetRaiseObserver(engine::World& world, RaiseObserver observer) {
    world.Context<RaiseObserverOf>().observer = std::move(observer);
}

void GameEvent::NotifyObserver(const TVariable* payload) const {
    engine::World* world = engine::World::Current();
    const RaiseObserverOf* of = world ? world->FindContext<RaiseObserverOf>() : nullptr;
    if (of && of->observer) of->observer(*this, payload);
}

void GameEvent::Raise() {
    NotifyObserver(nullptr);
    Methods.Invoke();
    WalkListeners(EmptyPayload());
}

void GameEvent::WalkListeners(const TVariable& payload) {
    // A count and not a flag, because a listener may raise the same channel again; the inner walk
    // must not compact the list under the outer one's index.
    ++walking_;
    // Removals during the walk only clear entries, so indices stay put; additions land
    // behind the starting point.
    for (std::size_t i = listeners.size(); i-- > 0;) {
        // The index only falls from the starting size: with A, B, C the calls go C, B, A, and a D
        // registered by C lands at index 3, already passed.
        if (i >= listeners.size()) continue;
        if (GameEventListener* listener = listeners[i].Get()) listener->OnEventRaised(payload);
    }
    if (--walking_ == 0 && gaps_) {
        gaps_ = false;
        // Slides the remaining entries forward in their order, so A, gap, C becomes A, C and later
        // raises keep the same sequence.
        std::size_t out = 0;
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (listeners[i]) listeners[out++] = listeners[i];
        }
        listeners.resize(out);
    }
}

void GameEvent::DropListener(std::size_t index) {
    // Erasing in mid-walk would shift later entries down and upset the indices, so the entry is
    // only blanked; the walk skips it and the outermost one removes it.
    if (walking_ > 0) {
        listeners[index].Reset();
        gaps_ = true;
    } else {
        listeners.erase(listeners.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void GameEvent::Reset() {
    if (walking_ > 0) {
        // Blanking every entry keeps the size steady for the running walk, which then finds nobody
        // left to call.
        for (auto& l : listeners) l.Reset();
        gaps_ = true;
    } else {
        listeners.clear();
    }
}

void GameEvent::RegisterListener(GameEventListener* listener) {
    listeners.push_back(engine::Ref<GameEventListener>(listener));
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        if (listeners[i] && listeners[i].Get() == listener) {
            DropListener(i);
            return;
        }
    }
}

std::size_t GameEvent::ListenerCount() const {
    std::size_t n = 0;
    for (const auto& l : listeners) n += l ? 1 : 0;
    return n;
}

// An overload, not an override: Raise() without a payload on this channel still invokes Methods
// and leaves GenericMethod out. The payload is taken by value, so changes to the caller's variable
// during the raise do not reach the listeners.
void GameEventGeneric::Raise(TVariable quorObject) {
    NotifyObserver(&quorObject);
    GenericMethod.Invoke(quorObject);
    WalkListeners(quorObject);
}

void GameEventGeneric::Reset() {
    GenericMethod.RemoveAllListeners();
}

#pragma once
// Singleton<T>: the base of the game's managers, components of which one instance serves
// the whole scene, reached anywhere through T::Instance().
//
// The first manager created (or found by Instance() before any was created) is the one;
// a later duplicate destroys its own scene object. The registration belongs to the world
// (engine::World::Context), so each world has its own managers; Instance() answers for the
// current world (engine::World::Current()). Every manager's LateAwake runs once, at
// the end of the frame in which it was created, after everything created in that frame has
// been set up; a destroyed duplicate's never does.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"

namespace Quorrin::Utility {

template <class T>
class Singleton : public engine::Component {
public:
    /// The current world's registered manager; while none is registered (or it was
    /// destroyed), the first active one in the world's loaded scenes, which becomes
    /// registered; nullptr if there is none, or no current world.
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        engine::Ref<T>& instance = world->Context<Registered>().instance;
        T* current = instance.Get();
        if (!current || current->IsDestroyed()) {
            instance = engine::Ref<T>(world->FindObjectOfType<T>());
            current = instance.Get();
        }
        return current;
    }

    /// Creation step: registers this manager or removes it as a duplicate, then schedules
    /// LateAwake for the end of the frame.
    void Awake() override {
        engine::World& w = world();
        engine::Ref<T>& instance = w.Context<Registered>().instance;
        T* current = instance.Get();
        if (!current || current->IsDestroyed()) {
            instance = engine::Ref<T>(static_cast<T*>(this));
        } else if (current != this) {
            w.Destroy(gameObject());  // silently; its late routine will not start
        }
        StartRoutine(LateAwakeCall());
    }

    /// Runs once at the end of the creation frame; empty here.
    virtual void LateAwake() {}

private:
    // The world's manager of type T.
    struct Registered {
        engine::Ref<T> instance;
    };

    engine::Routine LateAwakeCall() {
        co_await engine::EndOfFrame{};
        LateAwake();
    }
};

}  // namespace Quorrin::Utility

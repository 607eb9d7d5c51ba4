#pragma once
// A component that runs a test's code in the frame steps, to act or look at a known point of a
// frame: in the fixed step, the update or the late update.
//
//   auto& script = *world.CreateObject("Script").AddComponent<engine::test::Script>();
//   script.lateUpdate = [&](engine::test::Script&) { seen.push_back(dog.position()); };

#include <functional>

#include "engine/core/component.h"

namespace engine::test {

class Script : public Component {
public:
    std::function<void(Script& self)> fixedUpdate;
    std::function<void(Script& self)> update;
    std::function<void(Script& self)> lateUpdate;
    /// Fixed steps received.
    int steps = 0;

protected:
    void FixedUpdate() override {
        ++steps;
        if (fixedUpdate) fixedUpdate(*this);
    }
    void Update() override {
        if (update) update(*this);
    }
    void LateUpdate() override {
        if (lateUpdate) lateUpdate(*this);
    }
};

}  // namespace engine::test

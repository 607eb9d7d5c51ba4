#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animation_controller.h"
#include "engine/anim/position_constraint.h"

namespace engine {

namespace {
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

AnimationSystem& AnimationSystem::Of(World& world) {
    if (auto* s = world.GetSystem<AnimationSystem>()) return *s;
    return world.AddSystem<AnimationSystem>();
}

void AnimationSystem::Add(AnimationController& controller) {
    AddOnce(controllers_, controller);
}
void AnimationSystem::Remove(AnimationController& controller) {
    RemoveItem(controllers_, controller);
}
void AnimationSystem::Add(PositionConstraint& constraint) {
    AddOnce(constraints_, constraint);
}
void AnimationSystem::Remove(PositionConstraint& constraint) {
    RemoveItem(constraints_, constraint);
}

void AnimationSystem::OnPhase(World& world, FramePhase phase) {
    if (phase != FramePhase::Animation) return;
    const double dt = world.deltaTimeExact();
    // Nothing here calls game code, so the lists cannot change during the walk; a component
    // whose destruction was requested this frame is still listed until its disable step.
    for (AnimationController* c : controllers_) {
        if (c->isActiveAndEnabled()) c->Evaluate(dt);
    }
    for (PositionConstraint* c : constraints_) {
        if (c->isActiveAndEnabled()) c->Apply();
    }
}

}  // namespace engine

#pragma once
// Animations: the dog's two leg controllers, switched together between running and idling
// by named triggers. The controllers must define "Back Run" (back legs), "Front Run" (front
// legs) and "Idle" (both).
//
// The triggers take effect in the animation phase of the frame in which they are set.

#include "engine/anim/animation_controller.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class Animations : public engine::Component {
public:
    Animations() { takesFrameSteps_ = false; }

    // --- Designer fields ---------------------------------------------------------------

    engine::Ref<engine::AnimationController> backLeg;
    engine::Ref<engine::AnimationController> frontLeg;

    // --- Operations --------------------------------------------------------------------

    /// Sets "Back Run" on the back legs, then "Front Run" on the front legs.
    void RunAnimation();
    /// Sets "Idle" on the back legs, then on the front legs.
    void IdleAnimation();
};

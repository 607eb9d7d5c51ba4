#pragma once
// PopWater: on a hydrant, the water jet shown when the dog hits it. The dog's contact
// handling plays and stops the jet itself; the two operations are for designer wiring.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/particles/particle_system.h"

class PopWater : public engine::Component {
public:
    PopWater() { takesFrameSteps_ = false; }

    /// The water jet.
    engine::Ref<engine::ParticleSystem> waterParticle;

    /// Plays the jet.
    void EnableWater();
    /// Stops the jet.
    void DisableWater();
};

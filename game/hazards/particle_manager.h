#pragma once
// ParticleManager: the one holder of the hazards' and the score's effect templates (bone
// pick-up, squeeze, dropping splash and splat, death splash), reached through Instance().
// Effects are copies of these templates placed at an offset and destroyed after a delay.

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "template/core/singleton.h"

class ParticleManager : public Quorrin::Utility::Singleton<ParticleManager> {
public:
    ParticleManager() { takesFrameSteps_ = false; }

    // --- Designer fields (templates) ---------------------------------------------------

    engine::Ref<engine::GameObject> playerDeathSplash;
    engine::Ref<engine::GameObject> boneParticle;
    engine::Ref<engine::GameObject> squeezeParticle;
    /// Held for the designer; no effect uses it.
    engine::Ref<engine::GameObject> heartParticle;
    engine::Ref<engine::GameObject> poopSplash;
    engine::Ref<engine::GameObject> poopSplat;
    /// The death splash appears 1.5 above this object.
    engine::Ref<engine::GameObject> _player;

    // --- Operations --------------------------------------------------------------------

    /// A copy of playerDeathSplash, 1.5 above the player, turned as the template is;
    /// destroyed 2 s later.
    void InitDeathSplash();
};

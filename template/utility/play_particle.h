#pragma once
// PlayParticle: plays an effect on request. Play() starts a timed routine that waits
// startDelay seconds of game time, then instantiates particleFX (no parent) at the world
// position of spawnedTransform with the orientation of spawnedTransform (or of
// spawnedRotation when useTransformRotation was false at the call), and destroys the
// instance destroyDelay seconds later. Each call spawns its own instance.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class PlayParticle : public engine::Component {
public:
    PlayParticle() { takesFrameSteps_ = false; }

    void Play();

    // Designer-set.
    engine::Ref<engine::GameObject> particleFX;  ///< a template object
    float startDelay = 0.0f;
    float destroyDelay = 3.0f;
    bool useTransformRotation = true;
    engine::Ref<engine::GameObject> spawnedTransform;
    engine::Ref<engine::GameObject> spawnedRotation;

    void VisitRefs(engine::RefRemapper& remap) override {
        remap(spawnedTransform);
        remap(spawnedRotation);
    }

private:
    engine::Routine Spawn(engine::Ref<engine::GameObject> rotationSource);
};

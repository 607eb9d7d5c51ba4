/*
 * Play fixes the rotation source and hands it to the Spawn coroutine, which resolves its handles
 * only after the delay, so an object destroyed meanwhile is noticed before anything is
 * instantiated.
 */
#include "template/utility/play_particle.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

void PlayParticle::Play() {
    if (!particleFX) return;
    StartRoutine(Spawn(useTransformRotation ? spawnedTransform : spawnedRotation));
}

engine::Routine PlayParticle::Spawn(engine::Ref<engine::GameObject> rotationSource) {
    // The template, position and destroyDelay are read after this wait, so changes made during it
    // count.
    co_await engine::WaitSeconds{startDelay};
    engine::GameObject* effect = particleFX.Get();
    engine::GameObject* at = spawnedTransform.Get();
    engine::GameObject* turn = rotationSource.Get();
    if (!effect) co_return;
    if (!at || !turn) {
        engine::Log::Error("effects", "PlayParticle on " + Describe() +
                                          " has no spawn transform; nothing is spawned");
        co_return;
    }
    engine::GameObject& instance =
        world().Instantiate(*effect, at->transform().position(), turn->transform().rotation());
    world().Destroy(instance, destroyDelay);
}

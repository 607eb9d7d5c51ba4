/*
 * Places a copy of the death splash in the world and schedules its removal; an unset template or
 * player skips both.
 */
#include "game/hazards/particle_manager.h"

#include "engine/core/world.h"

void ParticleManager::InitDeathSplash() {
    if (!playerDeathSplash || !_player) return;
    const glm::vec3 at = _player->transform().position() + glm::vec3(0.0f, 1.5f, 0.0f);
    engine::GameObject& splash =
        world().Instantiate(*playerDeathSplash, at, playerDeathSplash->transform().rotation());
    world().Destroy(splash, 2.0);
}

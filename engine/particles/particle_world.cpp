#include "engine/particles/particle_world.h"

#include <algorithm>

#include "engine/particles/particle_system.h"

namespace engine {

ParticleWorld& ParticleWorld::Of(World& world) {
    if (auto* existing = world.GetSystem<ParticleWorld>()) return *existing;
    return world.AddSystem<ParticleWorld>();
}

void ParticleWorld::OnPhase(World& world, FramePhase phase) {
    if (phase != FramePhase::CamerasAndParticles) return;
    const std::uint64_t frame = world.frameCount();
    const double dt = world.deltaTimeExact();
    // Simulation calls no game code, so the list cannot change under this loop.
    for (ParticleSystem* system : systems_) system->Simulate(frame, dt);
}

std::size_t ParticleWorld::ParticleCount() const {
    std::size_t n = 0;
    for (const ParticleSystem* s : systems_) n += static_cast<std::size_t>(s->particleCount());
    return n;
}

void ParticleWorld::Add(ParticleSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) {
        systems_.push_back(&system);
    }
}

void ParticleWorld::Remove(ParticleSystem& system) {
    auto it = std::find(systems_.begin(), systems_.end(), &system);
    if (it != systems_.end()) systems_.erase(it);
}

}  // namespace engine

#include "engine/particles/particle_world.h"

#include <algorithm>

#include "engine/particles/particle_system.h"

namespace engine {

ParticleWorld& ParticleWorld::Of(World& world) {
    return world.System<ParticleWorld>();
}

void ParticleWorld::OnPhase(World& world, FramePhase phase) {
    (void)phase;
    const std::uint64_t frame = world.frameCount();
    const double dt = world.deltaTimeExact();
    // Simulation calls no game code, so the list cannot change under this loop; systems that
    // have finished leave it afterwards.
    std::size_t kept = 0;
    for (ParticleSystem* system : busy_) {
        system->Simulate(frame, dt);
        if (system->IsBusy()) busy_[kept++] = system;
    }
    busy_.resize(kept);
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
    // A copy of a playing system arrives with work of its own.
    if (system.IsBusy()) Wake(system);
}

void ParticleWorld::Remove(ParticleSystem& system) {
    auto it = std::find(systems_.begin(), systems_.end(), &system);
    if (it != systems_.end()) systems_.erase(it);
    auto busy = std::find(busy_.begin(), busy_.end(), &system);
    if (busy != busy_.end()) busy_.erase(busy);
}

void ParticleWorld::Wake(ParticleSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) return;
    if (std::find(busy_.begin(), busy_.end(), &system) == busy_.end()) busy_.push_back(&system);
}

}  // namespace engine

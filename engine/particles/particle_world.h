#pragma once
// The world's particle simulation: every particle system that is enabled on an active object,
// stepped once per frame in the cameras and particles phase.
//
//   engine::ParticleWorld& particles = engine::ParticleWorld::Of(world);
//   for (const engine::ParticleSystem* s : particles.systems())
//       for (const engine::Particle& p : s->particles()) Draw(p.position, p.size, p.color);
//
// Systems join when they are enabled and leave when they are disabled or their destruction is
// requested; the world's start-up installs the simulation.

#include <cstddef>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class ParticleSystem;

class ParticleWorld : public WorldSystem {
public:
    /// Runs in the cameras and particles phase.
    ParticleWorld() : WorldSystem({FramePhase::CamerasAndParticles}) {}

    /// The world's particle simulation (installed at start-up).
    static ParticleWorld& Of(World& world);

    /// Runs in FramePhase::CamerasAndParticles: simulates every live system that has
    /// something to do (live particles, emission, a pending burst) by the frame time, in the
    /// order they became busy. Idle ones cost nothing, however many a level holds. Allocates
    /// nothing once the list of busy systems has grown to its size.
    void OnPhase(World& world, FramePhase phase) override;

    /// The live systems, in the order they were enabled (what the renderer draws).
    [[nodiscard]] const std::vector<ParticleSystem*>& systems() const { return systems_; }
    /// Live particles over all systems.
    [[nodiscard]] std::size_t ParticleCount() const;

    /// Called by ParticleSystem when it is enabled or disabled; idempotent.
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    /// Called by a live ParticleSystem that was given something to do (played, or told to
    /// emit); idempotent.
    void Wake(ParticleSystem& system);

private:
    std::vector<ParticleSystem*> systems_;
    std::vector<ParticleSystem*> busy_;  // live systems with something to simulate
};

}  // namespace engine

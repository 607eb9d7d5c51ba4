// Designer names of the particle systems: every field and the operations response lists bind
// ("ParticleSystem.Play", "ParticleSystem.Stop").

#include "engine/data/registry.h"
#include "engine/particles/particle_system.h"

namespace engine {

// Gives the registry the text names of the particle enum, burst struct and component, tying each
// name to an enumerator, a member pointer or a method. The types go in from the smallest to the
// component, and everything made here lives in the registry passed in. Limits are read from
// ParticleSystem's own constants, so a change to one of them also changes the range registered
// here.
void RegisterParticlesTypes(data::TypeRegistry& r) {
    // The pairs are written by hand, so a new enumerator has no registered name until a row is
    // added.
    r.Enum<ParticleShape>("ParticleShape", {
                                               {"Cone", ParticleShape::Cone},
                                               {"Sphere", ParticleShape::Sphere},
                                               {"Hemisphere", ParticleShape::Hemisphere},
                                           });
    // A burst's count shares its ceiling, kMaxParticles, with the component's maxParticles; time
    // is registered without a limit.
    r.Struct<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count,
               data::FieldLimit::Range(0, ParticleSystem::kMaxParticles));
    // Names are strings apart from the member pointers, so renaming a C++ member need not change
    // the registered name. Only rateOverTime, bursts and maxParticles carry limits, and the one on
    // bursts is a Count, not a Range.
    r.Component<ParticleSystem>("ParticleSystem")
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("rateOverTime", &ParticleSystem::rateOverTime,
               data::FieldLimit::Range(0, ParticleSystem::kMaxRate))
        .Field("bursts", &ParticleSystem::bursts,
               data::FieldLimit::Count(ParticleSystem::kMaxBursts))
        .Field("maxParticles", &ParticleSystem::maxParticles,
               data::FieldLimit::Range(0, ParticleSystem::kMaxParticles))
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("lifetimeRandomness", &ParticleSystem::lifetimeRandomness)
        .Field("speedRandomness", &ParticleSystem::speedRandomness)
        .Field("sizeRandomness", &ParticleSystem::sizeRandomness)
        .Field("startColors", &ParticleSystem::startColors)
        .Field("shape", &ParticleSystem::shape)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("radius", &ParticleSystem::radius)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart)
        .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Clear", &ParticleSystem::Clear)
        .Operation("Emit", &ParticleSystem::Emit);
}

}  // namespace engine

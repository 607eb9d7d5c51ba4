#pragma once
// Particle systems: bursts and streams of small coloured points simulated on the CPU (confetti,
// splashes, a water jet, a pick-up sparkle, a death splash).
//
//   auto* confetti = object.AddComponent<engine::ParticleSystem>();  // plays: playOnEnable
//   confetti->looping = false;      // fields are read as it simulates, so set them right away
//   confetti->duration = 1.0f;
//   confetti->rateOverTime = 0.0f;
//   confetti->bursts = {{0.0f, 60}};                   // 60 particles as it starts
//   confetti->startColors = {engine::Color::FromHex(0xE84A5F), engine::Color::FromHex(0x7BC8F6)};
//   confetti->gravity = 9.81f;
//   ...
//   confetti->Play();               // again, once the one-second emission is over
//
// Particles live in world space: once emitted they no longer follow their object. Each
// system keeps a pool of `maxParticles` particles, made when it first plays, so simulating
// allocates nothing. Randomness comes from the system's own generator, seeded from
// `randomSeed` when the component is created, so the same calls give the same particles.
//
// Timing. The ParticleWorld simulates every live system once per frame, in the cameras and
// particles phase (after the late update). A system's clock counts like a wait: Play() in
// frame N emits what is due at time 0 (its bursts at 0) in frame N's particle phase, and its
// clock first advances in frame N + 1; something due at time d (a burst, the k-th particle
// of the rate at k / rateOverTime) is emitted in the first frame in which
// clock + kTimeTolerance >= d. In each simulation the live particles first age and move by
// the frame time (those whose age reaches their lifetime, within the tolerance, are removed),
// then the new particles are emitted, at age 0, at the object's position of that moment.
// So a particle with a lifetime of L seconds is seen in L × 60 frames at 1/60 s. Played after
// frame N's particle phase (at the end of the frame, in a scene load), the first simulation
// is frame N + 1's, which emits what is due at time 0 and also advances the clock.
//
// Motion is exact for constant gravity without drag: each frame adds v·dt + ½·g·dt² to the
// position and g·dt to the velocity, so after n frames a particle has fallen ½·g·(n·dt)².
// With drag the velocity is damped each frame by 1 / (1 + drag·dt), as the physics does.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/random.h"

namespace engine {

/// Where new particles start and which way they fly, relative to the object.
enum class ParticleShape {
    Cone,        ///< within `coneAngle` degrees of the object's local up; starts on a disc
    Sphere,      ///< in every direction; starts within a ball
    Hemisphere,  ///< every direction on the side of the object's local up
};

/// `count` particles emitted at once when the system's clock reaches `time` (seconds).
/// Designer data gives a count from 0 to ParticleSystem::kMaxParticles.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

/// One live particle, in world space. The renderer draws `position`, `size` and `color`.
struct Particle {
    glm::vec3 position{0.0f};
    float size = 1.0f;         ///< world units, after the size over lifetime
    glm::vec3 velocity{0.0f};  ///< units/s
    float age = 0.0f;          ///< seconds since it was emitted
    Color color;               ///< start colour times the colour over lifetime
    Color startColor;
    float startSize = 1.0f;
    float lifetime = 1.0f;  ///< seconds
    double born = 0.0;      ///< the system's simulated time when it was emitted
};

class ParticleSystem : public Component {
public:
    /// The largest pool a system keeps: `maxParticles` above it counts as this many (and
    /// designer data is refused above it, as are burst counts above it). Ten thousand
    /// particles take under a megabyte; our largest effect uses two hundred.
    static constexpr int kMaxParticles = 10000;
    /// At most this many bursts in designer data.
    static constexpr std::size_t kMaxBursts = 64;
    /// At most this many particles per second in designer data.
    static constexpr float kMaxRate = 100000.0f;

    ParticleSystem();

    // --- Designer fields ---------------------------------------------------------------

    /// Plays whenever the object becomes active (and when the component is enabled).
    bool playOnEnable = true;
    /// Starts over at the end of `duration` instead of ending its emission.
    bool looping = true;
    /// Seconds of one emission cycle (at least a millisecond).
    float duration = 5.0f;
    /// Particles per second, spread evenly over the cycle; 0 for bursts only.
    float rateOverTime = 10.0f;
    /// Emitted when the clock reaches their time, once per cycle (times past `duration`
    /// never fire).
    std::vector<ParticleBurst> bursts;
    /// Never more live particles than this (nor than kMaxParticles); emissions past it are
    /// dropped. The pool grows to it at Play (or Emit), never while simulating.
    int maxParticles = 1000;

    /// Seconds a particle lives.
    float startLifetime = 5.0f;
    /// Units/s along the particle's direction.
    float startSpeed = 5.0f;
    /// World units (the renderer's quad size).
    float startSize = 1.0f;
    /// 0..1: each particle's lifetime, speed or size is its start value times a factor drawn
    /// evenly from [1 - r, 1 + r].
    float lifetimeRandomness = 0.0f;
    float speedRandomness = 0.0f;
    float sizeRandomness = 0.0f;
    /// Each particle takes one of these at random; empty means white.
    std::vector<Color> startColors;

    ParticleShape shape = ParticleShape::Cone;
    /// Cone: the largest angle in degrees between a particle's direction and the local up
    /// (0: straight up, 90: a half sphere).
    float coneAngle = 25.0f;
    /// Units: particles start up to this far from the object, on a disc across the cone's
    /// axis or within a ball (sphere shapes).
    float radius = 0.0f;

    /// Units/s² pulling particles down world -y; negative floats them up.
    float gravity = 0.0f;
    /// 1/s: velocity damping, for confetti that flutters down; 0 for none.
    float drag = 0.0f;
    /// Multiplies the start colour over the particle's life (0 = born, 1 = dies). Sampled at
    /// 65 evenly spaced points each frame and blended linearly between them.
    Gradient colorOverLifetime;
    /// Multipliers of the start size at birth and at death, blended linearly.
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;

    /// Seeds the system's generator when the component is created.
    int randomSeed = 1;

    // --- Operations --------------------------------------------------------------------

    /// Starts emitting from time 0 of its cycle (see Timing above); live particles stay. While
    /// the system is still emitting, Play does nothing. On an object that is not active, or
    /// a disabled component, it does nothing either.
    void Play();
    /// Stops emitting at once; the live particles finish their lives.
    void Stop();
    /// Removes every live particle at once; emission goes on if playing.
    void Clear();
    /// Emits `count` particles in the next particle phase, playing or not (nothing on an
    /// inactive object).
    void Emit(int count);

    /// From Play until Stop, or for a system that does not loop, until its duration is over
    /// and its last particle has died.
    [[nodiscard]] bool IsPlaying() const;
    /// Played, not stopped, and its duration not over (always, while looping).
    [[nodiscard]] bool IsEmitting() const { return emitting_; }
    /// Emitting or has live particles.
    [[nodiscard]] bool IsAlive() const { return emitting_ || count_ > 0; }
    /// Has something for the next simulation step: live particles, emission or a burst.
    [[nodiscard]] bool IsBusy() const { return emitting_ || count_ > 0 || pendingEmit_ > 0; }

    /// Seconds into the current cycle.
    [[nodiscard]] double time() const { return clock_; }
    /// The live particles, valid until the next simulation (or Play, Clear, Emit).
    [[nodiscard]] std::span<const Particle> particles() const {
        return {pool_.data(), static_cast<std::size_t>(count_)};
    }
    [[nodiscard]] int particleCount() const { return count_; }

    /// One simulation step of `dt` seconds in frame `frame`; the ParticleWorld calls it.
    void Simulate(std::uint64_t frame, double dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroyRequested() override;

private:
    void EnsurePool();
    void Advance(float dt);
    void RunEmission(double dt);
    void EmitNow(int count);

    static constexpr int kColorSamples = 64;

    std::vector<Particle> pool_;                         // [0, count_) are live
    std::array<Color, kColorSamples + 1> colorTable_{};  // colorOverLifetime, this frame
    int count_ = 0;
    Random random_;
    double simTime_ = 0.0;    // seconds simulated since the component was created
    double clock_ = 0.0;      // seconds into the current cycle
    double rateCarry_ = 0.0;  // particles of the rate owed but not yet emitted
    std::uint64_t playFrame_ = 0;
    int pendingEmit_ = 0;
    bool playing_ = false;  // between Play and Stop
    bool emitting_ = false;
    bool cycleFresh_ = false;    // bursts at the cycle's very start are still due
    bool startPending_ = false;  // played, not yet simulated
};

}  // namespace engine

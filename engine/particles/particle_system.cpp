/*
 * Runs a pool of particles on the CPU. Play and Emit only prepare state and leave the emitting
 * itself to the next Simulate. That step advances the simulated time, ages and moves the live
 * particles, emits what the rate and bursts owe, then serves queued Emit calls, so a new particle
 * first moves one step after its birth. Live particles fill the front of pool_ up to count_:
 * emission appends there, and a death swaps the last one into the gap. Ages are measured on
 * simTime_, while clock_ holds the position in the emission cycle.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/particles/particle_world.h"

namespace engine {

namespace {

// Bounds the cycles one frame may run through, for a duration much shorter than a frame.
constexpr int kMaxCyclesPerFrame = 64;
constexpr double kMinDuration = 1e-3;

Color Multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Any unit vector perpendicular to `n`.
glm::vec3 Perpendicular(const glm::vec3& n) {
    // The helper axis must not be nearly parallel to n, or the cross product would be close to
    // zero and could not be normalized reliably.
    const glm::vec3 other = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(n, other));
}

}  // namespace

ParticleSystem::ParticleSystem() {
    takesFrameSteps_ = false;
}

void ParticleSystem::Awake() {
    random_.Seed(static_cast<std::uint32_t>(randomSeed));
}

void ParticleSystem::OnEnable() {
    ParticleWorld::Of(world()).Add(*this);
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    // A hidden object shows nothing: its particles go, and it plays afresh when enabled.
    if (auto* particles = world().GetSystem<ParticleWorld>()) particles->Remove(*this);
    Stop();
    Clear();
    // Clear leaves queued Emit requests alone, so they are dropped here; otherwise they would
    // appear once the object is enabled again.
    pendingEmit_ = 0;
}

void ParticleSystem::OnDestroyRequested() {
    if (auto* particles = world().GetSystem<ParticleWorld>()) particles->Remove(*this);
}

void ParticleSystem::EnsurePool() {
    const auto wanted = static_cast<std::size_t>(std::clamp(maxParticles, 0, kMaxParticles));
    // The pool never shrinks. EmitNow applies a lowered maxParticles, and growing may move the
    // storage, which ends the validity of earlier particles() spans.
    if (pool_.size() < wanted) pool_.resize(wanted);
}

void ParticleSystem::Play() {
    if (!isActiveAndEnabled() || emitting_) return;
    EnsurePool();
    playing_ = true;
    emitting_ = true;
    cycleFresh_ = true;
    startPending_ = true;
    clock_ = 0.0;
    rateCarry_ = 0.0;
    playFrame_ = world().frameCount();
    if (auto* particles = world().GetSystem<ParticleWorld>()) particles->Wake(*this);
}

void ParticleSystem::Stop() {
    playing_ = false;
    emitting_ = false;
    startPending_ = false;
}

void ParticleSystem::Clear() {
    count_ = 0;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !isActiveAndEnabled()) return;
    EnsurePool();
    // Never more than a full pool is owed, however often Emit is called.
    pendingEmit_ = std::min(kMaxParticles, pendingEmit_ + std::min(count, kMaxParticles));
    if (auto* particles = world().GetSystem<ParticleWorld>()) particles->Wake(*this);
}

bool ParticleSystem::IsPlaying() const {
    // playing_ stays true after a cycle that does not loop has ended, so the live count decides
    // from then on.
    return playing_ && (emitting_ || count_ > 0);
}

void ParticleSystem::Simulate(std::uint64_t frame, double dt) {
    // With no live particles nothing is measured against simTime_, so it can stand still while the
    // system is idle.
    if (count_ == 0 && !emitting_ && pendingEmit_ == 0) return;
    simTime_ += dt;
    if (count_ > 0) Advance(static_cast<float>(dt));
    if (emitting_) {
        // The frame in which the system was played does not count towards its clock.
        double emitDt = dt;
        if (startPending_) {
            startPending_ = false;
            if (frame == playFrame_) emitDt = 0.0;
        }
        RunEmission(emitDt);
    }
    if (pendingEmit_ > 0) {
        // Queued requests come after the rate and bursts, which therefore get the free pool slots
        // first.
        EmitNow(pendingEmit_);
        pendingEmit_ = 0;
    }
}

void ParticleSystem::Advance(float dt) {
    const glm::vec3 g(0.0f, -gravity, 0.0f);
    const glm::vec3 fallStep = 0.5f * g * dt * dt;
    const glm::vec3 dv = g * dt;
    // For positive drag and dt the factor lies between 0 and 1, so even heavy drag slows a
    // particle without reversing it: drag 2 with dt 0.5 gives 0.5.
    const float damping = drag > 0.0f ? 1.0f / (1.0f + drag * dt) : 1.0f;
    // With equal ends the size set by EmitNow already includes the multiplier and needs no update.
    const bool sizeChanges = sizeOverLifetimeStart != sizeOverLifetimeEnd;
    const bool colorChanges =
        !colorOverLifetime.colorKeys.empty() || !colorOverLifetime.alphaKeys.empty();
    const float sizeStart = sizeOverLifetimeStart;
    const float sizeSpan = sizeOverLifetimeEnd - sizeOverLifetimeStart;
    // The gradient is sampled once per frame into a table (designers may change it at any
    // time) and the particles blend between neighbouring samples: a key search per particle
    // costs several times the rest of its step.
    if (colorChanges) {
        for (int k = 0; k <= kColorSamples; ++k) {
            colorTable_[static_cast<std::size_t>(k)] =
                colorOverLifetime.Evaluate(static_cast<float>(k) / kColorSamples);
        }
    }

    int i = 0;
    while (i < count_) {
        Particle& p = pool_[static_cast<std::size_t>(i)];
        // Taking the age from the birth stamp, in double, avoids summing a rounding error into
        // each particle every frame.
        const double age = simTime_ - p.born;
        if (age + kTimeTolerance >= static_cast<double>(p.lifetime)) {
            // Swap the last live particle in; the order of particles carries no meaning.
            p = pool_[static_cast<std::size_t>(--count_)];
            // i stays where it is, so the particle just swapped in gets its own step in this pass.
            // If the dead one was last, count_ now equals i and the loop ends.
            continue;
        }
        p.age = static_cast<float>(age);
        if (damping == 1.0f) {
            p.position += p.velocity * dt + fallStep;
            p.velocity += dv;
        } else {
            // With drag the velocity is updated first and the position moves by the new velocity,
            // unlike the branch above, which moves by the old one.
            p.velocity = (p.velocity + dv) * damping;
            p.position += p.velocity * dt;
        }
        const float t = p.age / p.lifetime;
        if (sizeChanges) p.size = p.startSize * (sizeStart + sizeSpan * t);
        if (colorChanges) {
            const float x = std::min(t, 1.0f) * kColorSamples;
            // The cap at 63 keeps k + 1 inside the 65 samples when t reaches 1. For t = 0.26, x is
            // 16.64, so the colour lies 0.64 of the way from sample 16 to 17.
            const int k = std::min(static_cast<int>(x), kColorSamples - 1);
            const Color& a = colorTable_[static_cast<std::size_t>(k)];
            const Color& b = colorTable_[static_cast<std::size_t>(k + 1)];
            const float f = x - static_cast<float>(k);
            p.color = {
                p.startColor.r * (a.r + (b.r - a.r) * f), p.startColor.g * (a.g + (b.g - a.g) * f),
                p.startColor.b * (a.b + (b.b - a.b) * f), p.startColor.a * (a.a + (b.a - a.a) * f)};
        }
        ++i;
    }
}

void ParticleSystem::RunEmission(double dt) {
    const double cycle = std::max(static_cast<double>(duration), kMinDuration);
    const double rate = std::max(static_cast<double>(rateOverTime), 0.0);
    double t = clock_;
    double remaining = std::max(dt, 0.0);
    // Summed wide: bursts of any count cannot overflow it. More than a pool never emits.
    std::int64_t emit = 0;

    // Each pass covers the part of the frame that falls in one cycle. With duration 1, clock 0.9
    // and dt 0.3, the first pass runs to 1.0 and the second from 0 to 0.2, which becomes the
    // clock.
    for (int cycles = 0; cycles < kMaxCyclesPerFrame; ++cycles) {
        const double end = t + remaining;
        const bool cycleEnds = end + kTimeTolerance >= cycle;
        const double segmentEnd = cycleEnds ? cycle : end;

        for (const ParticleBurst& b : bursts) {
            const double at = b.time;
            if (at > cycle + kTimeTolerance || b.count <= 0) continue;
            const bool dueNow = segmentEnd + kTimeTolerance >= at;
            // A burst fires in the segment that reaches its time, and the next segment sees it as
            // already due. At the start of a cycle t is 0, so only cycleFresh_ lets a burst at
            // time 0 through.
            const bool dueBefore = !cycleFresh_ && t + kTimeTolerance >= at;
            if (dueNow && !dueBefore) emit += b.count;
        }
        cycleFresh_ = false;

        // The k-th particle of the cycle is due at k / rate.
        if (rate > 0.0) {
            // The fraction carries over between frames: 10 per second over 0.25 s gives 2.5, so 2
            // are emitted and 0.5 stays owed.
            rateCarry_ += rate * std::max(segmentEnd - t, 0.0);
            const double owed = std::floor(rateCarry_ + rate * kTimeTolerance);
            if (owed >= 1.0) {
                emit += static_cast<std::int64_t>(std::min(owed, 1e6));
                rateCarry_ -= owed;
            }
        }

        if (!cycleEnds) {
            t = end;
            break;
        }
        if (!looping) {
            emitting_ = false;
            // The clock rests at the end of the cycle; only emission ends, and live particles go
            // on ageing in later steps.
            t = cycle;
            break;
        }
        remaining = std::max(end - cycle, 0.0);
        t = 0.0;
        cycleFresh_ = true;
        // The tolerance can emit a particle slightly early and leave the carry just below zero. A
        // new cycle forgets that debt but keeps a positive fraction.
        rateCarry_ = std::max(rateCarry_, 0.0);
    }
    // If the loop uses up its 64 cycles, t is 0 and the rest of the frame's time is dropped.
    clock_ = t;
    if (emit > 0) EmitNow(static_cast<int>(std::min<std::int64_t>(emit, kMaxParticles)));
}

void ParticleSystem::EmitNow(int count) {
    const int capacity = std::min(maxParticles, static_cast<int>(pool_.size()));
    // Only free slots are filled: with a capacity of 100 and 90 live, a request for 60 yields 10.
    count = std::min(count, capacity - count_);
    if (count <= 0) return;

    const Transform& tf = transform();
    const glm::vec3 origin = tf.position();
    const glm::quat rotation = tf.rotation();
    const glm::vec3 up = glm::normalize(rotation * glm::vec3(0, 1, 0));
    const glm::vec3 side = Perpendicular(up);
    const glm::vec3 other = glm::cross(up, side);
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    const float twoPi = glm::two_pi<float>();

    auto jitter = [this](float randomness) {
        // Zero randomness draws no number, so turning one on shifts all later draws from the same
        // seed.
        if (randomness <= 0.0f) return 1.0f;
        return 1.0f + randomness * (2.0f * random_.Value() - 1.0f);
    };

    for (int n = 0; n < count; ++n) {
        // A direction in the shape, around the object's local up.
        float cosTheta = 1.0f;
        switch (shape) {
            case ParticleShape::Cone:
                // Drawing the cosine evenly, not the angle, spreads directions evenly over the
                // sphere's surface, since a band's area is proportional to its height along the
                // axis.
                cosTheta = 1.0f - random_.Value() * (1.0f - cosMax);
                break;
            case ParticleShape::Sphere:
                cosTheta = 1.0f - 2.0f * random_.Value();
                break;
            case ParticleShape::Hemisphere:
                cosTheta = 1.0f - random_.Value();
                break;
        }
        // Rounding could push the difference just below zero, and its square root would be NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = twoPi * random_.Value();
        const glm::vec3 around = side * std::cos(phi) + other * std::sin(phi);
        const glm::vec3 direction = up * cosTheta + around * sinTheta;

        glm::vec3 start = origin;
        if (radius > 0.0f) {
            if (shape == ParticleShape::Cone) {
                // Evenly over a disc across the cone's axis.
                const float r = radius * std::sqrt(random_.Value());
                const float a = twoPi * random_.Value();
                start += (side * std::cos(a) + other * std::sin(a)) * r;
            } else {
                // The cube root fills the ball evenly, as volume grows with the cube of the
                // distance: a draw of 0.125 lands at half the radius. The offset follows the
                // flight direction, so particles move outward from the centre.
                start += direction * (radius * std::cbrt(random_.Value()));
            }
        }

        Particle& p = pool_[static_cast<std::size_t>(count_++)];
        p.position = start;
        p.velocity = direction * (startSpeed * jitter(speedRandomness));
        // The floor keeps the lifetime positive, because Advance divides by it.
        p.lifetime = std::max(startLifetime * jitter(lifetimeRandomness), 1e-4f);
        p.startSize = startSize * jitter(sizeRandomness);
        p.size = p.startSize * sizeOverLifetimeStart;
        p.startColor = startColors.empty() ? Color{}
                                           : startColors[static_cast<std::size_t>(random_.Range(
                                                 0, static_cast<int>(startColors.size())))];
        p.color = Multiply(p.startColor, colorOverLifetime.Evaluate(0.0f));
        p.age = 0.0f;
        // simTime_ already includes this frame, so the next step gives the particle an age of
        // exactly that step's dt, up to rounding.
        p.born = simTime_;
    }
}

}  // namespace engine

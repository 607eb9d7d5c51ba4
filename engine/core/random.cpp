#include "engine/core/random.h"

#include <cmath>

#include "engine/core/world.h"

namespace engine {

void Random::Seed(std::uint64_t seed) {
    state_ = 0;
    increment_ = (seed << 1u) | 1u;
    Next();
    state_ += seed;
    Next();
}

std::uint32_t Random::Next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: unbiased for every span.
    std::uint64_t m = static_cast<std::uint64_t>(Next()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        const auto threshold = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(Next()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value() {
    return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f);
}

float Random::Range(float min, float max) {
    const float value = min + (max - min) * Value();
    // Rounding can carry a draw just below 1 up to max itself when the floats near max are
    // coarser than the span's 24-bit steps; keep the range half-open.
    return (min < max && value >= max) ? std::nextafter(max, min) : value;
}

Random& Random::Shared() {
    if (World* world = World::Current()) return world->random();
    static thread_local Random outside;
    return outside;
}

}  // namespace engine

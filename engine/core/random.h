#pragma once
// The game's random generator. Our own small generator (PCG32) and our own range
// reduction, so a seed gives the same draws on desktop and in the browser (the standard
// distributions differ between standard libraries).

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

    void Seed(std::uint64_t seed);
    /// A uniform integer in [min, max); min itself when the range is empty.
    int Range(int min, int max);
    /// A uniform float in [min, max).
    float Range(float min, float max);
    /// A uniform float in [0, 1).
    float Value();
    std::uint32_t Next();

    /// The generator of the current world (World::random(), seeded by --seed). Outside every
    /// world, one of this thread's own: a draw there (a tool, a test) still works, and no
    /// world ever shares it.
    static Random& Shared();

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

}  // namespace engine

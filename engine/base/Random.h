#pragma once
// Seeded random source. The simulation never uses an unseeded or platform generator, so two
// runs with the same seed see the same numbers.

#include <cstdint>
#include <random>

#include "engine/base/Math.h"

namespace jb {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : engine_(seed) {}

    /// Restarts the sequence from seed.
    void seed(std::uint32_t seed) { engine_.seed(seed); }
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is
    /// empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1).
    float value();
    /// Uniform point inside the unit sphere (length <= 1).
    Vec3 insideUnitSphere();

private:
    std::mt19937 engine_;
};

}  // namespace jb

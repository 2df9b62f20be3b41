#include "engine/base/Random.h"

namespace jb {

// Distributions are written out rather than taken from <random>: the standard distributions
// are allowed to differ between library versions, which would break replay determinism.

float Random::value() {
    // 24 random bits give every float in [0, 1) with a 2^-24 spacing.
    return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling removes the modulo bias.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do {
        r = engine_();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace jb

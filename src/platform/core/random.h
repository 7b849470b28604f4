#pragma once

#include <cstdint>

namespace engine {

// The one source of randomness of the game (PCG32). Seeded by --seed; the same seed gives the
// same sequence on every machine. Each run (engine) starts from the same unseeded state.
class Random {
  public:
    static void seed(uint64_t seed);
    static uint32_t next();
    // Uniform in [0, 1).
    static float value();
    // Uniform float in [min, max].
    static float range(float min, float max);
    // Uniform int in [min, maxExclusive); min when the range is empty.
    static int range(int min, int maxExclusive);
};

}  // namespace engine

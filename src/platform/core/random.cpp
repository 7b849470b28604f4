/*
 * Runs one PCG32 generator per run, kept in the run context; value and both ranges draw through
 * next, so the order of calls decides what each caller gets.
 */
#include "platform/core/random.h"

#include "platform/core/run_context.h"

namespace engine {
namespace {

struct Pcg32 {
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
};

Pcg32& rng() {
    return RunContext::current().get<Pcg32>();
}

}  // namespace

void Random::seed(uint64_t seed) {
    Pcg32& r = rng();
    r.state = 0;
    // The generator needs an odd increment for its full period; seed 5 gives 11.
    r.inc = (seed << 1u) | 1u;
    next();
    r.state += seed;
    next();
}

uint32_t Random::next() {
    Pcg32& r = rng();
    const uint64_t old = r.state;
    r.state = old * 6364136223846793005ULL + r.inc;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::value() {
    // 24 bits fit a float exactly, so the largest result is 16777215/16777216, still below 1.
    return float(next() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    return min + (max - min) * (float(next() >> 8) * (1.0f / 16777215.0f));
}

int Random::range(int min, int maxExclusive) {
    // Returns without drawing, so the sequence does not advance.
    if (maxExclusive <= min) return min;
    const uint32_t span = uint32_t(maxExclusive - min);
    return min + int(next() % span);
}

}  // namespace engine

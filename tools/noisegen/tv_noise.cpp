/*
 * Paints a square RGBA texture with a different noise in each colour channel: grain in red, dashes
 * in green, clouds in blue, with alpha opaque. One generator with a fixed seed passes through the
 * three painters in turn, so a change in how many numbers one of them draws also changes the
 * channels painted after it. Lookups and dashes that run past an edge wrap to the opposite one,
 * which lets the picture repeat.
 */
#include "tv_noise.h"

#include <algorithm>
#include <cmath>

namespace noisegen {
namespace {

// splitmix64: small, fast and the same on every machine.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    // Steps the state by a constant and scrambles a copy of it. The arithmetic relies on unsigned
    // overflow wrapping around.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 40) / float(1ull << 24); }
    // Uniform in [lo, hi).
    int below(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo)); }

  private:
    std::uint64_t state_;
};

// Clamps first, since the grain can leave the range 0 to 1, then rounds to nearest: 0.5 becomes
// 127.5 and so 128.
std::uint8_t toByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The remainder of a negative number is negative in C++, hence the second step: for n = 256, -1
// gives -1, then 255.
int wrap(int i, int n) {
    return ((i % n) + n) % n;
}

// Grain smeared along the row with wrapping, so the texture tiles.
std::vector<float> staticGrain(int size, Rng& rng) {
    std::vector<float> raw(std::size_t(size * size));
    for (float& v : raw) v = rng.unit();
    std::vector<float> out(raw.size());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto px = [&](int dx) { return raw[std::size_t(y * size + wrap(x + dx, size))]; };
            // The weights add up to 1, so the average stays at 0.5. The contrast step can then
            // reach from -0.35 to 1.35, which toByte cuts off.
            const float smeared = 0.5f * px(0) + 0.25f * (px(-1) + px(1));
            // Contrast back up: the smear pulls values towards the middle.
            out[std::size_t(y * size + x)] = 0.5f + (smeared - 0.5f) * 1.7f;
        }
    return out;
}

// Bright dashes along the rows, faded at both ends; a dash may run over the right edge and
// continue at the left one.
std::vector<float> dropouts(int size, Rng& rng) {
    std::vector<float> out(std::size_t(size * size), 0.0f);
    for (int y = 0; y < size; ++y) {
        // The upper bound is exclusive: a row gets 0 to 3 dashes, each 4 to 63 pixels long.
        const int dashes = rng.below(0, 4);
        for (int d = 0; d < dashes; ++d) {
            const int start = rng.below(0, size);
            const int length = rng.below(4, 64);
            const float brightness = 0.55f + 0.45f * rng.unit();
            for (int i = 0; i < length; ++i) {
                // The half step keeps t strictly between 0 and 1, so the sine under the root stays
                // positive. A length of 4 gives 0.125, 0.375, 0.625 and 0.875.
                const float t = (float(i) + 0.5f) / float(length);
                const float fade = std::sin(t * 3.14159265f);
                float& v = out[std::size_t(y * size + wrap(start + i, size))];
                // Where dashes overlap the brighter one wins; adding them could go beyond 1.
                v = std::max(v, brightness * std::sqrt(fade));
            }
        }
    }
    return out;
}

// Value noise on a lattice that repeats every `cells` cells, smoothly interpolated.
float latticeNoise(const std::vector<float>& lattice, int cells, float u, float v) {
    // Wrapping the indices makes the last cell blend towards the first lattice point, which hides
    // the seam.
    const auto at = [&](int i, int j) {
        return lattice[std::size_t(wrap(j, cells) * cells + wrap(i, cells))];
    };
    const float fx = u * float(cells), fy = v * float(cells);
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    // The curve is flat at both ends, so no crease shows at cell borders. With u = 0.3 and 4
    // cells, fx is 1.2, the fraction 0.2, and the blend 0.104.
    const auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth(fx - float(ix)), ty = smooth(fy - float(iy));
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Sums three layers of 4, 8 and 16 cells per side, each with half the amplitude of the one before.
std::vector<float> clouds(int size, Rng& rng) {
    constexpr int octaves = 3;
    std::vector<float> lattices[octaves];
    for (int o = 0; o < octaves; ++o) {
        const int cells = 4 << o;
        lattices[o].resize(std::size_t(cells * cells));
        for (float& v : lattices[o]) v = rng.unit();
    }
    std::vector<float> out(std::size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            float sum = 0, weight = 0, amplitude = 1;
            for (int o = 0; o < octaves; ++o) {
                sum += amplitude * latticeNoise(lattices[o], 4 << o, u, v);
                weight += amplitude;
                amplitude *= 0.5f;
            }
            // Dividing by the total weight, 1 + 0.5 + 0.25 = 1.75, brings the sum back into the
            // range 0 to 1.
            out[std::size_t(y * size + x)] = sum / weight;
        }
    return out;
}

}  // namespace

Image tvNoise(int size) {
    Rng rng(0x7E1EC0DEull);
    // Separate statements fix the order in which the painters draw from rng; swapping them changes
    // the picture.
    const std::vector<float> red = staticGrain(size, rng);
    const std::vector<float> green = dropouts(size, rng);
    const std::vector<float> blue = clouds(size, rng);
    Image image{size, size, std::vector<std::uint8_t>(std::size_t(size * size) * 4)};
    for (std::size_t i = 0; i < red.size(); ++i) {
        image.rgba[i * 4 + 0] = toByte(red[i]);
        image.rgba[i * 4 + 1] = toByte(green[i]);
        image.rgba[i * 4 + 2] = toByte(blue[i]);
        image.rgba[i * 4 + 3] = 255;
    }
    return image;
}

}  // namespace noisegen

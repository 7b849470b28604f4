#include "platform/render/distance_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr double kFar = 1e20;

// One line of the transform: d[q] = min over p of (q - p)^2 + f[p], and the p that gives it,
// from the lower envelope of the parabolas rooted at each p (v: their roots, z: where each
// takes over).
struct LineTransform {
    std::vector<double> f, d, z;
    std::vector<int> v, nearest;

    explicit LineTransform(size_t n) : f(n), d(n), z(n + 1), v(n), nearest(n) {}

    void run(int n) {
        const auto meet = [this](int q, int p) {
            return ((f[size_t(q)] + double(q) * q) - (f[size_t(p)] + double(p) * p)) /
                   (2.0 * (q - p));
        };
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        int k = 0;
        v[0] = 0;
        z[0] = -kInfinity;
        z[1] = kInfinity;
        for (int q = 1; q < n; ++q) {
            double s = meet(q, v[size_t(k)]);
            while (s <= z[size_t(k)]) s = meet(q, v[size_t(--k)]);
            ++k;
            v[size_t(k)] = q;
            z[size_t(k)] = s;
            z[size_t(k) + 1] = kInfinity;
        }
        k = 0;
        for (int q = 0; q < n; ++q) {
            while (z[size_t(k) + 1] < double(q)) ++k;
            const int p = v[size_t(k)];
            d[size_t(q)] = double(q - p) * (q - p) + f[size_t(p)];
            nearest[size_t(q)] = p;
        }
    }
};

// For every pixel, the squared distance to the nearest seed (grid: 0 at seeds, kFar
// elsewhere; overwritten) and that seed's index.
std::vector<size_t> nearestSeeds(std::vector<double>& grid, int w, int h) {
    const size_t count = size_t(w) * size_t(h);
    LineTransform line(size_t(std::max(w, h)));
    std::vector<int> nearestRow(count);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) line.f[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
        line.run(h);
        for (int y = 0; y < h; ++y) {
            grid[size_t(y) * size_t(w) + size_t(x)] = line.d[size_t(y)];
            nearestRow[size_t(y) * size_t(w) + size_t(x)] = line.nearest[size_t(y)];
        }
    }
    std::vector<size_t> nearest(count);
    for (int y = 0; y < h; ++y) {
        const size_t row = size_t(y) * size_t(w);
        std::copy_n(grid.data() + row, w, line.f.data());
        line.run(w);
        for (int x = 0; x < w; ++x) {
            const int sx = line.nearest[size_t(x)];
            grid[row + size_t(x)] = line.d[size_t(x)];
            nearest[row + size_t(x)] =
                size_t(nearestRow[row + size_t(sx)]) * size_t(w) + size_t(sx);
        }
    }
    return nearest;
}

}  // namespace

std::vector<float> signedDistance(const std::vector<uint8_t>& coverage, int w, int h) {
    const size_t count = size_t(w) * size_t(h);
    const auto at = [&](int x, int y) { return coverage[size_t(y) * size_t(w) + size_t(x)]; };
    const auto touches = [&](int x, int y, uint8_t value) {
        return (x > 0 && at(x - 1, y) == value) || (x + 1 < w && at(x + 1, y) == value) ||
               (y > 0 && at(x, y - 1) == value) || (y + 1 < h && at(x, y + 1) == value);
    };
    // Pixels along the edge, with how far their centre lies outside it. Outside pixels
    // measure to the edge pixels on the inside side (and part-covered ones), inside pixels to
    // those on the outside side, so that each measures across the edge it faces.
    std::vector<float> offset(count, 0.0f);
    std::vector<double> toInside(count, kFar), toOutside(count, kFar);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const uint8_t a = at(x, y);
            if (a > 0 && a < 255) {
                offset[i] = 0.5f - float(a) / 255.0f;
                toInside[i] = toOutside[i] = 0;
            } else if (a == 255 && touches(x, y, 0)) {
                offset[i] = -0.5f;
                toInside[i] = 0;
            } else if (a == 0 && touches(x, y, 255)) {
                offset[i] = 0.5f;
                toOutside[i] = 0;
            }
        }
    const std::vector<size_t> nearestInside = nearestSeeds(toInside, w, h);
    const std::vector<size_t> nearestOutside = nearestSeeds(toOutside, w, h);
    std::vector<float> distance(count);
    for (size_t i = 0; i < count; ++i) {
        const bool inside = coverage[i] >= 128;
        const double squared = inside ? toOutside[i] : toInside[i];
        if (squared >= kFar) {
            distance[i] = inside ? -float(w + h) : float(w + h);
            continue;
        }
        const float apart = float(std::sqrt(squared));
        const float o = offset[inside ? nearestOutside[i] : nearestInside[i]];
        distance[i] = inside ? std::min(o - apart, 0.0f) : std::max(apart + o, 0.0f);
    }
    return distance;
}

}  // namespace engine

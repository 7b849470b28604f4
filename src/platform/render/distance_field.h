#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The signed distance in pixels from each pixel's centre to the edge of a shape given as a
// coverage bitmap (rows of w bytes, 255 inside): positive outside, negative inside. The edge
// is placed from the pixels along it: a part-covered pixel holds it at its coverage (half
// covered: through its centre), a covered pixel next to an empty one half a pixel out.
// Distances run to the nearest such pixel (an exact Euclidean transform, linear in the
// number of pixels), so they are exact along straight edges and about a quarter of a pixel
// long off sharp corners.
std::vector<float> signedDistance(const std::vector<uint8_t>& coverage, int w, int h);

}  // namespace engine

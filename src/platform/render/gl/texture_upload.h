#pragma once

#include <cstdint>
#include <vector>

namespace engine::gl {

// The next level of an RGBA8 mip chain: max(1, size / 2) on each side, every texel the mean
// (rounded) of the 2 x 2 texels above it; a side of one texel stays one, an odd side leaves
// its last texel out.
std::vector<uint8_t> halveRgba8(const std::vector<uint8_t>& rgba, int width, int height);

// Uploads an RGBA8 image (rows bottom-up) into the bound GL_TEXTURE_2D with its whole mip
// chain. The levels are made here, not by glGenerateMipmap: a software rasteriser draws those
// with shaders of its own that it compiles at the first call for each format, which costs a
// frame a few hundred milliseconds, while halving a sprite on the CPU takes well under one.
void uploadRgba8Mipmapped(int width, int height, std::vector<uint8_t> bottomUpRgba);

}  // namespace engine::gl

/*
 * Makes a texture's mip chain on the CPU, sending each level and then halving it until 1 x 1 has
 * been sent: 5 x 3 is followed by 2 x 1 and 1 x 1. It needs a current GL context.
 */
#include "platform/render/gl/texture_upload.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace engine::gl {

std::vector<uint8_t> halveRgba8(const std::vector<uint8_t>& rgba, int width, int height) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    const auto at = [&](int x, int y, int c) {
        // The clamp matters for a side of one texel, where 2 * x + 1 would be outside; that texel
        // then counts twice.
        x = std::min(x, width - 1);
        y = std::min(y, height - 1);
        return unsigned(rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                     at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42 and give 11, not 10. The
                // largest sum, 1020, gives 255.
                out[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

void uploadRgba8Mipmapped(int width, int height, std::vector<uint8_t> bottomUpRgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> level = std::move(bottomUpRgba);
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        if (width == 1 && height == 1) break;
        level = halveRgba8(level, width, height);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
}

}  // namespace engine::gl

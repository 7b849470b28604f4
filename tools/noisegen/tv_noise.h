// The tape-noise texture of the rewind effect, painted from code.
#pragma once

#include <cstdint>
#include <vector>

namespace noisegen {

// An RGBA8 picture, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::uint8_t at(int x, int y, int channel) const {
        return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 +
                    std::size_t(channel)];
    }
};

// The texture the game loads as "Textures/TVnoise". It tiles in both directions (the effect
// scrolls it with wrapping) and every call gives the same pixels. Channels:
//   red    static: fine grain, a little smeared along the rows as tape noise is;
//   green  dropouts: sparse bright dashes along the rows on a black ground;
//   blue   a soft cloudy pattern that slowly varies the strength of the noise;
//   alpha  opaque.
Image tvNoise(int size = 256);

}  // namespace noisegen

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decoded pixels of an image file (PNG, JPEG), 8-bit RGBA, rows from the top. Loaded as a
// resource: Resources::load<ImageData>("Sprites/Icons/Gem"). Renderers upload it to the GPU on
// first use; the CPU copy stays for hit tests and tools.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes PNG or JPEG bytes; false (and the decoder's reason) when they are no image.
bool decodeImage(const std::string& bytes, ImageData& out, std::string& error);

}  // namespace engine

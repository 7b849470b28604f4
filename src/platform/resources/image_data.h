#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Pixels of an image, 8-bit RGBA, rows from the top. Loaded as a resource from PNG or JPEG:
// Resources::load<ImageData>("Sprites/Icons/Gem"). A loaded image keeps its file's bytes and
// holds decoded pixels only while something needs them: pixels() decodes them, and a
// renderer that has uploaded them to the GPU drops them again (dropPixels). An image made in
// memory has no file: its rgba is all there is and stays.
struct ImageData {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes; empty in a loaded image while its pixels are dropped (a cache
    // of the file's bytes, hence mutable).
    mutable std::vector<uint8_t> rgba;
    // The image file's bytes (loaded images); null for an image made in memory.
    std::shared_ptr<const std::string> file;

    // The decoded pixels; empty (with the reason logged once) when the file's body does not
    // decode.
    const std::vector<uint8_t>& pixels() const;
    // Frees decoded pixels that can be decoded again from the file.
    void dropPixels() const;

  private:
    mutable bool undecodable_ = false;
};

// Decodes PNG or JPEG bytes; false (and the decoder's reason) when they are no image.
bool decodeImage(const std::string& bytes, ImageData& out, std::string& error);

}  // namespace engine

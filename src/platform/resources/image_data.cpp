/*
 * Decodes PNG and JPEG bytes to 8-bit RGBA with stb_image, and does so late: loading an image
 * resource reads just the header for the size and keeps the file's bytes. The first pixels() call
 * decodes those bytes into the mutable rgba cache, and dropPixels() empties it so that a later
 * call decodes afresh. Neither method takes a lock, so calls on one image must not overlap across
 * threads.
 */
#include "platform/resources/image_data.h"

#include <memory>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace engine {

bool decodeImage(const std::string& bytes, ImageData& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the buffer is w * h * 4
    // bytes and not w * h * channels: a 2 x 3 RGB image gives 24 bytes.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode image: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

const std::vector<uint8_t>& ImageData::pixels() const {
    if (!rgba.empty() || !file || undecodable_) return rgba;
    ImageData decoded;
    std::string error;
    if (decodeImage(*file, decoded, error) && decoded.width == width && decoded.height == height) {
        rgba = std::move(decoded.rgba);
    } else {
        // Remembered so that later calls return the empty rgba at once instead of decoding and
        // logging again.
        undecodable_ = true;
        logError("an image (" + std::to_string(width) + " x " + std::to_string(height) +
                 ") does not decode: " + (error.empty() ? "its size changed" : error));
    }
    return rgba;
}

void ImageData::dropPixels() const {
    if (!file) return;
    rgba.clear();
    // clear() alone keeps the capacity, so the memory would stay with the vector.
    rgba.shrink_to_fit();
}

namespace {

// Only the header is read here: the pixels are decoded when first drawn.
const bool kImageLoader = [] {
    Resources::registerLoader<ImageData>(
        {".png", ".jpg"}, [](const std::string&, const std::string& bytes, std::string& error) {
            int w = 0, h = 0, channels = 0;
            if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                       int(bytes.size()), &w, &h, &channels)) {
                error = std::string("cannot decode image: ") + stbi_failure_reason();
                return std::shared_ptr<ImageData>();
            }
            auto image = std::make_shared<ImageData>();
            image->width = w;
            image->height = h;
            image->file = std::make_shared<const std::string>(bytes);
            return image;
        });
    return true;
}();

}  // namespace
}  // namespace engine

#include "platform/resources/image_data.h"

#include <memory>

#include "platform/resources/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

namespace engine {

bool decodeImage(const std::string& bytes, ImageData& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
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

namespace {

const bool kImageLoader = [] {
    Resources::registerLoader<ImageData>(
        {".png", ".jpg"}, [](const std::string&, const std::string& bytes, std::string& error) {
            auto image = std::make_shared<ImageData>();
            return decodeImage(bytes, *image, error) ? image : std::shared_ptr<ImageData>();
        });
    return true;
}();

}  // namespace
}  // namespace engine

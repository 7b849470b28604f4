/*
 * Fetches the last presented picture from the backend and writes it as a PNG file. Either step can
 * fail, which returns false with the reason in error.
 */
#include "platform/render/screenshot.h"

#include <stb_image_write.h>

#include "platform/render/render_backend.h"
#include "platform/resources/image_data.h"

namespace engine {

bool writePng(const ImageData& image, const std::string& file, std::string& error) {
    std::vector<uint8_t> opaque = image.pixels();
    // Alpha is every fourth byte (3, 7, 11 and so on). The change is made to a copy, so the
    // caller's image keeps its own alpha.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // This stb setting is global, so it is set before each write in case other code turned
    // flipping on.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, opaque.data(),
                        image.width * 4)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

bool saveScreenshot(RenderBackend& backend, const std::string& file, std::string& error) {
    ImageData image;
    if (!backend.readScreen(image)) {
        error =
            "there is no picture to save in a headless run (run with a window, e.g. "
            "under xvfb-run -a or with SDL_VIDEODRIVER=offscreen)";
        return false;
    }
    return writePng(image, file, error);
}

}  // namespace engine

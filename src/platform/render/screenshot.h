#pragma once

#include <string>

namespace engine {

class RenderBackend;
struct ImageData;

// Writes an image as an opaque PNG; false with an error text when the file cannot be written.
bool writePng(const ImageData& image, const std::string& file, std::string& error);
// Writes the last presented screen picture; false when there is none (headless) or the file
// cannot be written.
bool saveScreenshot(RenderBackend& backend, const std::string& file, std::string& error);

}  // namespace engine

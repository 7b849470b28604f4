/*
 * Records each frame's requests instead of drawing them. Calls between two presents add to
 * current_, and present() moves the result to last_, where it can be inspected. Textures are noted
 * by address only, so a record does not keep them alive.
 */
#include "platform/render/null_backend.h"

#include "platform/core/application.h"

namespace engine {

NullRenderBackend::NullRenderBackend(glm::ivec2 screenSize) : size_(screenSize) {
    screen_ = std::make_unique<RenderTexture>(size_.x, size_.y, 24);
}

QualityTier NullRenderBackend::quality() const {
    return qualityTier(Application::qualityLevel(), size_);
}

// setScreenSize changes only size_; the screen texture catches up here. References from screen()
// end when it is replaced.
void NullRenderBackend::beginFrame() {
    if (screen_->width() != size_.x || screen_->height() != size_.y)
        screen_ = std::make_unique<RenderTexture>(size_.x, size_.y, 24);
}

void NullRenderBackend::renderShadows(const LightSetup& light) {
    current_.shadowCasters += light.casters.size();
}

// Four vertices make one particle quad, so 8 vertices are recorded as 2.
void NullRenderBackend::drawPass(const CameraPass& pass, RenderTexture& target) {
    current_.passes.push_back({pass.name, pass.size, &target, pass.opaque.size(),
                               pass.transparent.size(), pass.particleVertices.size() / 4});
}

void NullRenderBackend::blit(const Texture& source, RenderTexture& destination,
                             const Material* material) {
    current_.blits.push_back({&source, &destination, material ? material->shader().name : ""});
}

void NullRenderBackend::copy(const RenderTexture& source, RenderTexture& destination) {
    current_.blits.push_back({&source, &destination, ""});
}

void NullRenderBackend::blitRegion(const Texture& source, RenderTexture& destination,
                                   const Material* material, glm::ivec4 region) {
    current_.blits.push_back(
        {&source, &destination, material ? material->shader().name : "", region});
}

void NullRenderBackend::clear(RenderTexture&, glm::vec4) {}

Painter2D& NullRenderBackend::beginOverlay() {
    painter_.clear();
    return painter_;
}

// The commands are taken now because the next beginOverlay clears the painter. When drawing is
// discarded, the frame's overlay stays empty.
void NullRenderBackend::endOverlay() {
    if (!painter_.discardsDrawing()) current_.overlay = painter_.commands();
}

void NullRenderBackend::present() {
    last_ = std::move(current_);
    // Moving leaves plain numbers such as shadowCasters in place, so without this reset the count
    // would run on into the next frame.
    current_ = {};
    ++presented_;
}

}  // namespace engine

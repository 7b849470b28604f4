#include "platform/render/graphics.h"

#include "platform/render/render_backend.h"

namespace engine {
namespace {

RenderBackend* gCurrent = nullptr;

}  // namespace

RenderBackend* RenderBackend::current() {
    return gCurrent;
}

void RenderBackend::setCurrent(RenderBackend* backend) {
    gCurrent = backend;
}

void Graphics::blit(const Texture& source, RenderTexture& destination, const Material* material) {
    if (gCurrent) gCurrent->blit(source, destination, material);
}

void Graphics::copyTexture(const RenderTexture& source, RenderTexture& destination) {
    if (gCurrent) gCurrent->copy(source, destination);
}

void Graphics::clear(RenderTexture& target, glm::vec4 color) {
    if (gCurrent) gCurrent->clear(target, color);
}

bool Graphics::readPixels(const RenderTexture& source, std::vector<float>& rgba) {
    return gCurrent && gCurrent->readPixels(source, rgba);
}

}  // namespace engine

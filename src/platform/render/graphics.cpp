#include "platform/render/graphics.h"

#include "platform/core/run_context.h"
#include "platform/render/render_backend.h"

namespace engine {
namespace {

struct CurrentBackend {
    RenderBackend* backend = nullptr;
};

RenderBackend* current() {
    const RunContext* run = RunContext::active();
    const CurrentBackend* c = run ? run->find<CurrentBackend>() : nullptr;
    return c ? c->backend : nullptr;
}

}  // namespace

RenderBackend* RenderBackend::current() {
    return engine::current();
}

void RenderBackend::setCurrent(RenderBackend* backend) {
    RunContext::current().get<CurrentBackend>().backend = backend;
}

void Graphics::blit(const Texture& source, RenderTexture& destination, const Material* material) {
    if (RenderBackend* b = current()) b->blit(source, destination, material);
}

void Graphics::blit(const Texture& source, RenderTexture& destination, const Material& material,
                    glm::ivec4 region) {
    if (RenderBackend* b = current()) b->blitRegion(source, destination, &material, region);
}

void Graphics::copyTexture(const RenderTexture& source, RenderTexture& destination) {
    if (RenderBackend* b = current()) b->copy(source, destination);
}

void Graphics::copyTexture(const RenderTexture& source, RenderTexture& destination,
                           glm::ivec4 region) {
    if (RenderBackend* b = current()) b->copyRegion(source, destination, region);
}

void Graphics::clear(RenderTexture& target, glm::vec4 color) {
    if (RenderBackend* b = current()) b->clear(target, color);
}

bool Graphics::readPixels(const RenderTexture& source, std::vector<float>& rgba) {
    RenderBackend* b = current();
    return b && b->readPixels(source, rgba);
}

}  // namespace engine

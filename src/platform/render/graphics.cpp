/*
 * Passes the static drawing calls on to the backend registered in the active run context. The
 * pointer is stored, not owned, so whoever sets it must clear it before the backend goes away.
 * With no run or no backend, drawing calls do nothing.
 */
#include "platform/render/graphics.h"

#include "platform/core/run_context.h"
#include "platform/render/render_backend.h"
#include "platform/render/texture.h"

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

// The source of draws that read none: one black texel, kept by the run (its GPU copy lives
// in the run's backend).
struct BlankSource {
    // Four zero bytes, so alpha is zero too.
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(1, 1, std::vector<uint8_t>(4));
};

}  // namespace

RenderBackend* RenderBackend::current() {
    // The qualifier is needed: a plain current() would find this member and call itself without
    // end.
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

void Graphics::draw(RenderTexture& destination, const Material& material, glm::ivec4 region) {
    // A backend was found, so a run is active by the time its context is used for the blank
    // source.
    if (RenderBackend* b = current())
        b->blitRegion(*RunContext::current().get<BlankSource>().texture, destination, &material,
                      region);
}

void Graphics::copyTexture(const RenderTexture& source, RenderTexture& destination) {
    if (RenderBackend* b = current()) b->copy(source, destination);
}

void Graphics::clear(RenderTexture& target, glm::vec4 color) {
    if (RenderBackend* b = current()) b->clear(target, color);
}

bool Graphics::readPixels(const RenderTexture& source, std::vector<float>& rgba) {
    RenderBackend* b = current();
    // Without a backend the result is false and rgba is left as it was.
    return b && b->readPixels(source, rgba);
}

}  // namespace engine

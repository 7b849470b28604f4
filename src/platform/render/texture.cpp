/*
 * Builds the texture types, registers the loader that turns PNG and JPEG bytes into a Texture2D,
 * and runs a pool that lends out render textures. A borrower takes one with getTemporary and
 * returns it with releaseTemporary, which just marks the entry free for the next matching request.
 * tickPool ages free entries and drops the stale ones. The pool hangs off the current RunContext,
 * so these calls act on that run's textures.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cassert>

#include "platform/core/run_context.h"
#include "platform/resources/image_data.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

// Frames a free pooled texture survives without being borrowed.
constexpr int kPoolKeepFrames = 15;

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    // Ticks spent free; it stays 0 while borrowed, since lending resets it and tickPool counts
    // free entries only.
    int idleFrames = 0;
};

// The pool belongs to the run: its textures live in the run's backend.
struct Pool {
    std::vector<PoolEntry> entries;
};

std::vector<PoolEntry>& pool() {
    return RunContext::current().get<Pool>().entries;
}

// The constant exists so that its initialiser runs during static initialisation and registers the
// loader.
const bool kTextureLoader = [] {
    Resources::registerLoader<Texture2D>(
        {".png", ".jpg"}, [](const std::string&, const std::string& bytes, std::string& error) {
            ImageData image;
            if (!decodeImage(bytes, image, error)) return std::shared_ptr<Texture2D>();
            auto texture =
                std::make_shared<Texture2D>(image.width, image.height, std::move(image.rgba));
            texture->wrap = WrapMode::Repeat;
            return texture;
        });
    return true;
}();

}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : Texture(width, height), rgba_(std::move(rgba)) {
    assert(rgba_.size() == size_t(width) * size_t(height) * 4 && "Texture2D needs w * h * 4 bytes");
}

std::shared_ptr<Texture2D> Texture2D::fromImage(const ImageData& image) {
    return std::make_shared<Texture2D>(image.width, image.height, image.pixels());
}

RenderTexture::RenderTexture(int width, int height, int depthBits, TextureFormat format,
                             int samples)
    : Texture(std::max(width, 1), std::max(height, 1)),
      depthBits_(depthBits),
      format_(format),
      samples_(std::max(samples, 1)) {}

std::shared_ptr<RenderTexture> RenderTexture::getTemporary(int width, int height, int depthBits,
                                                           TextureFormat format, int samples) {
    for (PoolEntry& e : pool()) {
        const RenderTexture& t = *e.texture;
        // The sample count is raised to 1 as in the constructor, so a request for 0 still matches
        // a pooled texture of 1 sample.
        if (!e.inUse && t.width() == width && t.height() == height && t.depthBits() == depthBits &&
            t.format() == format && t.samples() == std::max(samples, 1)) {
            e.inUse = true;
            e.idleFrames = 0;
            return e.texture;
        }
    }
    pool().push_back(
        {std::make_shared<RenderTexture>(width, height, depthBits, format, samples), true, 0});
    return pool().back().texture;
}

void RenderTexture::releaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    for (PoolEntry& e : pool())
        if (e.texture == texture) {
            e.inUse = false;
            e.idleFrames = 0;
        }
}

void RenderTexture::tickPool() {
    auto& entries = pool();
    for (PoolEntry& e : entries) {
        // A count of 1 means the pool holds the last reference: a borrower that dropped its
        // texture without releasing it frees the entry here.
        if (e.inUse && e.texture.use_count() == 1) e.inUse = false;
        if (!e.inUse) ++e.idleFrames;
    }
    // With a limit of 15, a released texture goes at the 16th tick without a borrow.
    std::erase_if(entries,
                  [](const PoolEntry& e) { return !e.inUse && e.idleFrames > kPoolKeepFrames; });
}

void RenderTexture::clearPool() {
    pool().clear();
}

size_t RenderTexture::pooledCount() {
    return pool().size();
}

}  // namespace engine

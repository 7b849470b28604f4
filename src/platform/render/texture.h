#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/gpu_slot.h"

namespace engine {

struct ImageData;

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };
enum class TextureFormat {
    RGBA8,      // four 8-bit channels
    RGBAHalf,   // four 16-bit float channels
    R8,         // one 8-bit channel (red, 0..1; reads as red, 0, 0, 1)
    RGBAFloat,  // four 32-bit float channels
};

// Something a material can sample: an image (Texture2D) or a picture rendered on the GPU
// (RenderTexture). Texture coordinates have v up: v = 0 is the bottom row.
class Texture {
  public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;

    // The backend's copy (backend use only).
    GpuSlot& gpu() const { return gpu_; }

  protected:
    Texture(int width, int height) : width_(width), height_(height) {}

  private:
    int width_;
    int height_;
    mutable GpuSlot gpu_;
};

// An 8-bit RGBA image uploaded as it is. Loaded as a resource from PNG or JPEG:
// Resources::load<Texture2D>("Textures/TVnoise") (repeating, bilinear).
class Texture2D : public Texture {
  public:
    // rgba: width * height * 4 bytes, rows from the top (as image files store them).
    Texture2D(int width, int height, std::vector<uint8_t> rgba);
    static std::shared_ptr<Texture2D> fromImage(const ImageData& image);

    const std::vector<uint8_t>& pixels() const { return rgba_; }

  private:
    std::vector<uint8_t> rgba_;
};

// A picture the renderer draws into: a camera's target, an image effect's source, a splat
// map. Its contents live on the GPU only (none in a headless run).
class RenderTexture : public Texture {
  public:
    // depthBits 0 gives no depth buffer; samples > 1 renders with that many samples per
    // pixel and resolves before the picture is read.
    RenderTexture(int width, int height, int depthBits = 24,
                  TextureFormat format = TextureFormat::RGBA8, int samples = 1);

    int depthBits() const { return depthBits_; }
    TextureFormat format() const { return format_; }
    int samples() const { return samples_; }

    // A render texture borrowed from a pool of free ones with the same description, or a
    // new one. Give it back with releaseTemporary once done with it this frame; one that is
    // no longer referenced anywhere at the end of a frame counts as given back. Free ones
    // that stay unused for a few frames are dropped.
    static std::shared_ptr<RenderTexture> getTemporary(int width, int height, int depthBits = 0,
                                                       TextureFormat format = TextureFormat::RGBA8,
                                                       int samples = 1);
    static void releaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Ages the pool by one frame (called by the render module at the end of each frame).
    static void tickPool();
    // Drops every pooled texture (when a renderer shuts down).
    static void clearPool();
    // Pooled textures in use and free (for tests and statistics).
    static size_t pooledCount();

  private:
    int depthBits_;
    TextureFormat format_;
    int samples_;
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace engine {

// Immediate drawing between pictures, on the renderer of the running engine. In a headless
// run these are recorded and draw nothing.
class Graphics {
  public:
    // Draws source over the whole of destination through the material, whose shader reads
    // the source as "_MainTex"; without a material the source is copied, scaled to fit.
    static void blit(const Texture& source, RenderTexture& destination,
                     const Material* material = nullptr);
    static void blit(const Texture& source, RenderTexture& destination, const Material& material) {
        blit(source, destination, &material);
    }
    // As above, drawing only within `region` of the destination (x, y, width, height in
    // texels from the bottom left; the texels outside keep what they hold): the cost of a
    // blit on a software rasteriser is the texels it writes.
    static void blit(const Texture& source, RenderTexture& destination, const Material& material,
                     glm::ivec4 region);
    // Draws the material's shader over `region` of destination, blended into what it holds
    // by the shader's blend mode: a shader that needs only the destination's texels under it
    // changes them in place, with no copy of the picture to read from. "_MainTex" reads blank.
    static void draw(RenderTexture& destination, const Material& material, glm::ivec4 region);
    // Copies the pixels of a texture of the same size.
    static void copyTexture(const RenderTexture& source, RenderTexture& destination);
    // Fills the texture (and clears its depth).
    static void clear(RenderTexture& target, glm::vec4 color);
    // The texture's pixels as floats (r, g, b, a per pixel, rows from the bottom); false
    // when there is no GPU (headless).
    static bool readPixels(const RenderTexture& source, std::vector<float>& rgba);
};

}  // namespace engine

// The renderer's warm-up: one unseen frame that draws every listed material and every pass of
// a frame through the same calls as a real frame. A driver may build code of its own for each
// program and state at their first draw (Mesa's llvmpipe compiles a shader variant per
// program, blend, depth, target format and texture kind, tens of milliseconds each, a few
// hundred for its blits); done here, between frames, no frame of play pays for it.

#include <epoxy/gl.h>

#include "platform/render/gl/gl_backend.h"
#include "platform/render/mesh.h"
#include "platform/resources/image_data.h"

namespace engine {
namespace {

// A triangle in the middle of clip space, too small to cover a pixel: it runs the whole
// pipeline and draws nothing.
const Mesh& speck() {
    static const Mesh* mesh = [] {
        auto* m = new Mesh();  // lives for the run, like the GL objects made for it
        m->name = "warm-up speck";
        m->vertices = {{{0, 0, 0.5f}, {0, 0, -1}, {0, 0}, {0, 0}},
                       {{1e-4f, 0, 0.5f}, {0, 0, -1}, {1, 0}, {1, 0}},
                       {{0, 1e-4f, 0.5f}, {0, 0, -1}, {0, 1}, {0, 1}}};
        m->indices = {0, 1, 2};
        m->markChanged();
        return m;
    }();
    return *mesh;
}

// A mipmapped image: the UI's images are sampled with another state than its plain shapes.
const ImageData& dot() {
    static const ImageData image = [] {
        ImageData i;
        i.width = i.height = 2;
        i.rgba.assign(16, 255);
        return i;
    }();
    return image;
}

}  // namespace

void GlRenderBackend::warmUp(const WarmUpSet& set) {
    beginFrame();
    const QualityTier q = quality();

    // Shadows: the caster program into the shadow map, at the size play will use.
    LightSetup light;
    light.shadows = q.shadowMapSize > 0;
    light.shadowMapSize = q.shadowMapSize;
    light.shadowStrength = 1;
    DrawItem caster;
    caster.mesh = &speck();
    caster.material = Material::defaultLit().get();
    light.casters = {caster};
    if (light.shadows) {
        renderShadows(light);
        // And what takes the still casters' depth back where movers were, over one texel.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        copyStillDepth({0, 0, 1, 1});
    }

    // The 3-D pass into the screen picture (image effects draw into pictures of its format).
    CameraPass pass;
    pass.name = "warm-up";
    pass.light = &light;
    pass.size = {picture_->width(), picture_->height()};
    for (const auto& m : set.meshes) {
        DrawItem item;
        item.mesh = &speck();
        item.material = m.get();
        (m->renderQueue() >= 2500 ? pass.transparent : pass.opaque).push_back(item);
    }
    for (const auto& m : set.particles) {
        pass.particles.push_back({m.get(), pass.particleVertices.size() / 4, 1});
        for (const glm::vec2 corner : {glm::vec2(0, 0), {1, 0}, {1, 1}, {0, 1}})
            pass.particleVertices.push_back(
                {glm::vec3(corner * 1e-4f, 0.5f), corner, glm::vec4(1)});
    }
    drawPass(pass, *picture_);

    // Smoothing and scaling up, the UI over it, and the copy into the window; no swap, and the
    // next frame draws every pixel of the window again.
    warmUpOverlay();
    if (keepsPicture_) {
        bindWindow();
        blitInto(finalPicture(), 0, window_->screenRect());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    clear(*picture_, {0, 0, 0, 1});
    // What the driver still has queued is this warm-up's: it finishes here, not in a frame.
    glFinish();
}

void GlRenderBackend::warmUpOverlay() {
    // In the window's top left corner, drawn over by the next frame before any swap.
    Painter2D& p = beginOverlay();
    const glm::vec2 a{0, 0}, b{4, 4};
    const glm::vec4 white{1};
    p.drawQuad(a, b, white);
    p.drawQuad(a, b, white, &dot(), {0, 0, 1, 1}, 1);
    RoundedRect shape;
    shape.min = a;
    shape.max = b;
    p.drawRoundedRect(shape);
    TextStyle text;
    p.drawText(".", a, b, text);
    endOverlay();
}

}  // namespace engine

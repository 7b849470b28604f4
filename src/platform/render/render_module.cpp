/*
 * Runs one frame against the backend: light and shadows first, then each camera with its image
 * effects, then the overlay drawers, then present. The counts in stats_ start again from zero at
 * each render() and build up as the cameras are drawn. The module owns the backend and registers
 * it as the current one for code that draws outside this class.
 */
#include "platform/render/render_module.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/frame_plan.h"
#include "platform/render/image_effect.h"
#include "platform/render/painter2d.h"

namespace engine {

RenderModule::RenderModule(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {
    RenderBackend::setCurrent(backend_.get());
    // Set here as well as in render(), so the size is known before the first frame.
    screenSize() = backend_->screenSize();
}

RenderModule::~RenderModule() {
    // Pooled textures go while their backend can still free them.
    RenderTexture::clearPool();
    // Another module may have registered its own backend since; that one must stay current.
    if (RenderBackend::current() == backend_.get()) RenderBackend::setCurrent(nullptr);
}

void RenderModule::render() {
    RenderBackend& b = *backend_;
    b.beginFrame();
    screenSize() = b.screenSize();
    stats_ = {};

    const QualityTier quality = b.quality();
    // A backend that ignores draw lists gets a default LightSetup, which saves the search for
    // casters.
    const LightSetup light = b.readsDrawLists() ? planLight(Camera::main(), quality.shadowMapSize,
                                                            quality.shadowOutlineTexels)
                                                : LightSetup{};
    if (light.shadows) b.renderShadows(light);
    stats_.shadowCasters = int(light.casters.size());

    const std::vector<Camera*> cameras = Camera::allInOrder();
    // Without a camera nothing else would overwrite the screen's previous picture before the
    // overlay goes on top.
    if (cameras.empty()) b.clear(b.screen(), {0, 0, 0, 1});
    for (Camera* c : cameras) renderCamera(*c, light, quality.outlinePixels);

    // Drawers may add or remove drawers while drawing: walk a copy and skip the removed.
    std::vector<OverlayDrawer*> drawers = overlayDrawers();
    // Stable, so drawers of equal order keep their order in the list.
    std::stable_sort(drawers.begin(), drawers.end(), [](OverlayDrawer* x, OverlayDrawer* y) {
        return x->overlayOrder() < y->overlayOrder();
    });
    Painter2D& painter = b.beginOverlay();
    for (OverlayDrawer* d : drawers) {
        const auto& live = overlayDrawers();
        // Only the pointer is compared until it is found, because a removed drawer may already be
        // destroyed. A drawer added during this loop waits for the next frame.
        if (std::find(live.begin(), live.end(), d) != live.end()) d->drawOverlay(painter);
    }
    b.endOverlay();
    b.present();
}

void RenderModule::renderCamera(Camera& camera, const LightSetup& light, float outlinePixels) {
    RenderBackend& b = *backend_;
    CameraPass pass;
    if (b.readsDrawLists())
        planCamera(camera, light, pass, outlinePixels);
    else
        describeCamera(camera, light, pass);
    ++stats_.cameras;
    stats_.drawItems += int(pass.opaque.size() + pass.transparent.size());
    // Four vertices make a quad: 400 vertices count as 100.
    stats_.particleQuads += int(pass.particleVertices.size() / 4);
    RenderTexture& target = camera.targetTexture ? *camera.targetTexture : b.screen();
    // The screen's picture may be drawn smaller than the screen (the lightest quality tier).
    pass.size = {target.width(), target.height()};

    std::vector<ImageEffect*> effects;
    for (ImageEffect* e : camera.gameObject().getComponents<ImageEffect>())
        if (e->isActiveAndEnabled()) effects.push_back(e);
    if (effects.empty()) {
        b.drawPass(pass, target);
        return;
    }
    stats_.imageEffects += int(effects.size());
    // The picture goes through the effects in order; the last one writes the target.
    std::shared_ptr<RenderTexture> source = RenderTexture::getTemporary(
        pass.size.x, pass.size.y, 24, TextureFormat::RGBA8, target.samples());
    // With two effects the camera draws into source, the first effect reads it and writes next,
    // and the second reads that and writes the target. Only this first texture asks for depth and
    // the target's sample count, since only it receives the scene's geometry.
    b.drawPass(pass, *source);
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        std::shared_ptr<RenderTexture> next =
            last ? nullptr : RenderTexture::getTemporary(pass.size.x, pass.size.y, 0);
        effects[i]->onRenderImage(*source, last ? target : *next);
        // Released only after the effect has read it. As next was taken while source was still
        // held, an effect never reads and writes the same temporary.
        RenderTexture::releaseTemporary(source);
        source = std::move(next);
    }
}

void RenderModule::endFrame() {
    RenderTexture::tickPool();
}

}  // namespace engine

/*
 * Draws planned camera passes, shadow maps, blits and the UI with OpenGL and puts the result into
 * the window. beginFrame() settles quality and targets, renderShadows() fills the map drawPass()
 * samples, endOverlay() composes the 3-D picture and draws the recorded UI over it, and present()
 * swaps and reports the frame time to the governor. A kept picture ends in a texture that can be
 * read back; otherwise composition goes straight into the window. Targets carry two flags between
 * calls: needsResolve means the multisampled buffer is newer than the resolved one, colorAhead the
 * reverse.
 */
#include "platform/render/gl/gl_backend.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/gl/builtin_shaders.h"
#include "platform/render/gl/gl_objects.h"
#include "platform/render/gl/gl_program.h"
#include "platform/resources/image_data.h"

namespace engine {

using gl::GlProgram;
using gl::GlTarget;

namespace {

// One triangle reaching past the screen covers all of it without a diagonal seam. Texture
// coordinates run to 2 at the far corners, so at the screen's right edge, halfway from x = -1 to x
// = 3, u is exactly 1. It winds counter-clockwise.
std::shared_ptr<const Mesh> fullScreenTriangle() {
    auto m = std::make_shared<Mesh>();
    m->name = "full screen";
    m->vertices = {{{-1, -1, 0}, {0, 0, 1}, {0, 0}, {0, 0}},
                   {{3, -1, 0}, {0, 0, 1}, {2, 0}, {2, 0}},
                   {{-1, 3, 0}, {0, 0, 1}, {0, 2}, {0, 2}}};
    m->indices = {0, 1, 2};
    m->markChanged();
    return m;
}

// Maps clip space [-1, 1] to the shadow map's [0, 1].
const glm::mat4 kShadowBias =
    glm::scale(glm::translate(glm::mat4(1), glm::vec3(0.5f)), glm::vec3(0.5f));

// GL gives a location of -1 for a uniform the program does not use. Skipping it lets callers send
// the same set of values to programs that use different parts of it.
void uniform(GLint loc, const glm::mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}
void uniform(GLint loc, const glm::vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
void uniform(GLint loc, float v) {
    if (loc >= 0) glUniform1f(loc, v);
}

// A steady clock does not jump when the system time is set, so differences between two readings
// can be trusted as durations; a single reading means nothing.
double nowMs() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(clock::now().time_since_epoch()).count();
}

// Copies the colour of a source onto a destination of the same size by a framebuffer blit,
// resolving a multisampled source first.
void blitColour(const RenderTexture& source, RenderTexture& destination) {
    const int w = source.width(), h = source.height();
    GlTarget& s = gl::targetFor(source);
    if (s.needsResolve) gl::resolve(s, source);
    GlTarget& d = gl::targetFor(destination);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The blit wrote the resolved buffer. A resolve still pending would cover it with older
    // samples, so it is cancelled; if there is a separate multisampled buffer, colorAhead records
    // that it now lags behind.
    d.needsResolve = false;
    d.colorAhead = d.drawFbo != d.fbo;
}

}  // namespace

// The window has to arrive with its GL context current, since the first statement already asks the
// driver for its name. That name decides whether the governor and queued() treat the renderer as a
// software one.
GlRenderBackend::GlRenderBackend(std::unique_ptr<Window> window) : window_(std::move(window)) {
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    logInfo(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
            " on " + renderer);
    softwareRenderer_ = isSoftwareRenderer(renderer);
    governor_ = QualityGovernor(softwareRenderer_);
    tier_ = governor_.tier(Application::qualityLevel());

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl::applySampling(FilterMode::Point, WrapMode::Repeat);

    gl::createIndexedVertexArray(particleVao_, particleVbo_, particleEbo_,
                                 GLsizei(sizeof(ParticleVertex)),
                                 {{0, 3, offsetof(ParticleVertex, position)},
                                  {2, 2, offsetof(ParticleVertex, uv)},
                                  {4, 4, offsetof(ParticleVertex, color)}});
    // Particle vertices carry no data for attributes 1 and 3. An attribute without an enabled
    // array reads the constant set here, which is state of the context and not of the vertex
    // array, so other code that sets these constants would change what particles get.
    glVertexAttrib3f(1, 0, 1, 0);
    glVertexAttrib2f(3, 0, 0);
    glBindVertexArray(0);

    fullScreen_ = fullScreenTriangle();
    painter_ = std::make_unique<gl::GlPainter>();
    // A 1 x 1 map gives drawPass() a depth texture to bind before any shadows were rendered, and
    // leaves shadowSize_ at 1, so the division in setFrameUniforms() stays finite.
    ensureShadowMap(1, false);
    makeScreen();
}

GlRenderBackend::~GlRenderBackend() {
    painter_.reset();
    picture_.reset();
    composed_.reset();
    fullScreen_.reset();
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &stillMap_);
    glDeleteFramebuffers(1, &stillFbo_);
    // The sampler is made on first use and may still be 0 here; GL ignores the name 0 when
    // deleting.
    glDeleteSamplers(1, &depthSampler_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &particleEbo_);
    glDeleteVertexArrays(1, &particleVao_);
    // The window goes last, because the delete calls above need its GL context.
    window_.reset();
}

// The rectangle holds x, y, width and height, so z and w are the size of the picture's part of the
// window, without the bars beside it.
glm::ivec2 GlRenderBackend::screenSize() const {
    const glm::ivec4 r = window_->screenRect();
    return {r.z, r.w};
}

QualityTier GlRenderBackend::quality() const {
    return qualityTier(tier_, screenSize());
}

glm::ivec2 GlRenderBackend::pictureSize() const {
    const glm::ivec2 size = screenSize();
    const float scale = quality().pictureScale;
    if (scale >= 1.0f) return size;
    // For example, a scale of 0.75 turns 1280 x 720 into 960 x 540. The lower bound of 1 keeps the
    // texture valid when a tiny window would round to 0.
    return glm::max(glm::ivec2(glm::round(glm::vec2(size) * scale)), glm::ivec2(1));
}

// Replaces the targets, so what they held is lost. composed_ exists only when the picture is kept
// and picture_ cannot be the final one itself: smoothing needs a second target, and so does
// scaling. smallSmoothed_ takes the smoothed picture before it is scaled up.
void GlRenderBackend::makeScreen() {
    const glm::ivec2 size = screenSize(), picture = pictureSize();
    const QualityTier q = quality();
    picture_ =
        std::make_unique<RenderTexture>(picture.x, picture.y, 24, TextureFormat::RGBA8, q.samples);
    composed_.reset();
    smallSmoothed_.reset();
    if (keepsPicture_ && (q.postAA || picture != size))
        composed_ = std::make_unique<RenderTexture>(size.x, size.y, 0);
    if (q.postAA && picture != size)
        smallSmoothed_ = std::make_unique<RenderTexture>(picture.x, picture.y, 0);
}

// A change rebuilds the targets and drops their contents; repeating the current setting costs
// nothing.
void GlRenderBackend::keepPicture(bool keep) {
    if (keep == keepsPicture_) return;
    keepsPicture_ = keep;
    makeScreen();
}

void GlRenderBackend::beginFrame() {
    frameStart_ = nowMs();
    // A forced tier of 0 or more overrides the governor; a negative one leaves the choice to it.
    tier_ = forcedTier_ >= 0 ? forcedTier_ : governor_.tier(Application::qualityLevel());
    const glm::ivec2 size = screenSize(), picture = pictureSize();
    const QualityTier q = quality();
    // Held until the next beginFrame(), so that the shadow map's format, the shader variants and
    // the composition agree within one frame even if the governor's choice moves on.
    frameQuality_ = q;
    // This has to stay the same condition as in makeScreen(). If the two disagreed, the test below
    // would find a mismatch and rebuild the targets in each frame.
    const bool composes = keepsPicture_ && (q.postAA || picture != size);
    if (picture_->width() != picture.x || picture_->height() != picture.y ||
        picture_->samples() != q.samples || bool(composed_) != composes ||
        (composed_ && (composed_->width() != size.x || composed_->height() != size.y)))
        makeScreen();
    // Until renderShadows() runs, items are drawn with shadow strength 0, so a frame without
    // shadows does not show those of an earlier one.
    shadowReady_ = false;
    trianglesQueued_ = 0;  // the last frame's present flushed
}

// Both maps are made alike because depth is copied between them texel for texel, and a depth blit
// requires matching formats. New maps have undefined contents, so the caller must redraw both
// after a change of size or format.
void GlRenderBackend::ensureShadowMap(int size, bool hard) {
    if (shadowSize_ == size && hardShadows_ == hard) return;
    shadowSize_ = size;
    hardShadows_ = hard;
    makeDepthMap(size, hard, shadowFbo_, shadowMap_);
    makeDepthMap(size, hard, stillFbo_, stillMap_);
}

void GlRenderBackend::makeDepthMap(int size, bool hard, GLuint& fbo, GLuint& map) {
    if (!fbo) glGenFramebuffers(1, &fbo);
    // The framebuffer is kept and only its texture is replaced: the storage is new, so the
    // attachment below has to be made again as well.
    if (map) glDeleteTextures(1, &map);
    glGenTextures(1, &map);
    glBindTexture(GL_TEXTURE_2D, map);
    glTexImage2D(GL_TEXTURE_2D, 0, hard ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, size, size,
                 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Linear filtering of a compared depth map gives 2 x 2 percentage-closer filtering.
    const GLint filter = hard ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A lookup beyond the map's edge meets the depth 1. Under the LEQUAL comparison a reference of
    // 0.7 gives 0.7 <= 1, which counts as lit, so what lies outside the map is not shadowed.
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map, 0);
    // There is no colour attachment. A draw or read buffer that still named one could leave the
    // framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Brings the shadow map up to date with as little drawing as the plan allows: nothing, the movers
// over restored still depth, or everything again. The caster indices in the plan refer to
// light.casters, so the copies handed to plan() must keep that order.
void GlRenderBackend::renderShadows(const LightSetup& light) {
    // The passes look the map up with this biased matrix, while the casters below are drawn with
    // the unbiased one, as rasterising needs clip space. Both are set before the early return,
    // since a map left unchanged is still sampled in this frame.
    worldToShadow_ = kShadowBias * light.worldToShadow;
    shadowReady_ = true;
    std::vector<ShadowCaster> casters;
    casters.reserve(light.casters.size());
    for (const DrawItem& c : light.casters)
        casters.push_back({c.mesh, c.mesh->version(), c.mesh->triangleCount(), c.model});
    // Maps of the other format (the tier changed) hold nothing to keep.
    const bool hard = frameQuality_.hardShadows;
    if (hard != hardShadows_) shadowSplit_ = ShadowCasterSplit();
    // Most frames move nothing that casts: the map drawn last time still holds. Most of the
    // others move a few casters: those are drawn over a copy of the still ones' map.
    const ShadowCasterSplit::Plan plan =
        shadowSplit_.plan(std::move(casters), light.shadowMapSize, light.worldToShadow);
    if (plan.unchanged) return;
    ensureShadowMap(light.shadowMapSize, hard);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The offset stores depths slightly farther from the light, so that a lit surface does not
    // shadow itself through rounding. The first factor grows with the slope of the triangle, the
    // second is a constant number of the smallest depth steps.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    const GlProgram& p = gl::programFor(gl::shadowCasterShader());
    glUseProgram(p.id);
    uniform(p.viewProjection, light.worldToShadow);
    // CasterBatch::add() has already placed the vertices in the world, so a model matrix here
    // would move them twice.
    uniform(p.model, glm::mat4(1));
    // The map keeps the nearest depth, which a closed mesh always has on a face turned to the
    // light: its other faces are skipped (half its triangles, and their pixels). An open one
    // (a plane) casts from both sides.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // Replaces what both batches held. They serve the still casters first and the movers later, so
    // each set must be drawn before the next one is gathered.
    const auto gather = [&](const std::vector<size_t>& which) {
        closedCasters_.clear();
        openCasters_.clear();
        for (const size_t i : which) {
            const DrawItem& c = light.casters[i];
            (c.mesh->closed ? closedCasters_ : openCasters_).add(*c.mesh, c.model);
        }
    };
    // Draws into whichever framebuffer is bound, with whichever program is in use. That is why one
    // gathering of the still casters can be drawn into two maps.
    const auto draw = [&] {
        glEnable(GL_CULL_FACE);
        closedCasters_.draw();
        queued(closedCasters_.triangles());
        glDisable(GL_CULL_FACE);
        openCasters_.draw();
        queued(openCasters_.triangles());
    };
    if (plan.redrawStill || plan.fresh) {
        // The still casters go into both maps: a copy from the kept map drawn just now would
        // have a software rasteriser (llvmpipe) wait until it is rasterised, and all before it.
        gather(plan.still);
        // When only `fresh` is set, the kept map is left as it is and the shadow map alone is
        // cleared and drawn.
        if (plan.redrawStill) {
            glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
            glClear(GL_DEPTH_BUFFER_BIT);
            draw();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        draw();
    } else {
        // The map holds the still casters' depth but where the movers drawn into it last time
        // were: only there does it need the still depth back.
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        copyStillDepth(moversDrawn_);
        // The copy may have switched the program, the polygon offset and the depth function. Left
        // so, the movers would be drawn by the copy program and would overwrite nearer still
        // casters.
        glUseProgram(p.id);
        uniform(p.viewProjection, light.worldToShadow);
        uniform(p.model, glm::mat4(1));
        glEnable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LEQUAL);
    }
    // Recorded only after the copy has used the previous rectangle. It marks where these movers
    // cover still depth, which is what the next partial update has to restore.
    moversDrawn_ = footprint(light, plan.moving);
    gather(plan.moving);
    draw();
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Finds the rectangle of texels the given casters can touch, as x, y, width and height. It reads
// shadowSize_, so ensureShadowMap() must have run for this light first.
glm::ivec4 GlRenderBackend::footprint(const LightSetup& light,
                                      const std::vector<size_t>& casters) const {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const size_t i : casters) {
        const DrawItem& c = light.casters[i];
        const Bounds b = c.mesh->bounds().transformed(light.worldToShadow * c.model);
        lo = glm::min(lo, glm::vec2(b.min));
        hi = glm::max(hi, glm::vec2(b.max));
    }
    // With no casters the limits keep their start values, 1e30 above -1e30, and the empty
    // rectangle makes copyStillDepth() return at once.
    if (lo.x > hi.x) return {0, 0, 0, 0};
    // Clip space to texels, a texel wider on each side against rounding.
    const float half = 0.5f * float(shadowSize_);
    // In a map of 2048 texels half is 1024: a low edge of -0.5 gives 512 and then 511, a high edge
    // of 0.25 gives 1280 and then 1281, so the width is 770. A caster wholly outside has both
    // edges clamped to the same side and gets size 0.
    const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor((lo + 1.0f) * half)) - 1, 0, shadowSize_);
    const glm::ivec2 z = glm::clamp(glm::ivec2(glm::ceil((hi + 1.0f) * half)) + 1, 0, shadowSize_);
    return {a.x, a.y, z.x - a.x, z.y - a.y};
}

// Writes the kept map's depth into the bound framebuffer, which has to be the shadow map's, and
// only inside the region. It leaves its own program and depth state behind for the caller to set
// again.
void GlRenderBackend::copyStillDepth(glm::ivec4 region) {
    if (region.z <= 0 || region.w <= 0) return;
    // Drawn, not blitted: a software rasteriser (llvmpipe) copies depth between textures on
    // the CPU, which first waits for every pass still queued, the last frame's included, and so
    // keeps it from drawing this frame while it rasterises the last one.
    const GlProgram& p = gl::programFor(gl::depthCopyShader());
    // If the copy program did not build, a blit gives the same depth at the price of the wait. It
    // takes two corners instead of a corner and a size, and only the read side is bound, as the
    // caller has bound the side to write.
    if (!p.ok) {
        const glm::ivec4 r(region.x, region.y, region.x + region.z, region.y + region.w);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        return;
    }
    if (!depthSampler_) {
        // The maps compare depths when the 3-D passes sample them; the copy reads them plainly.
        glGenSamplers(1, &depthSampler_);
        glSamplerParameteri(depthSampler_, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glSamplerParameteri(depthSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(depthSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glUseProgram(p.id);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_DEPTH_TEST);  // a disabled depth test would write no depth
    // The still depth must replace whatever is there. With LEQUAL, a mover's 0.3 from last time
    // would survive a still depth of 0.8, and its old shadow would remain.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stillMap_);
    glBindSampler(0, depthSampler_);
    const gl::GlMesh& m = gl::meshFor(*fullScreen_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x, region.y, region.z, region.w);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_SCISSOR_TEST);
    // A bound sampler overrides the parameters of any texture on its unit, so leaving it would
    // make later pictures on unit 0 read with nearest filtering.
    glBindSampler(0, 0);
}

// Makes the target ready for 3-D drawing, which goes into the multisampled buffer if there is one.
// Callers that clear the colour pass false for keepContents and save the copy.
void GlRenderBackend::bindTarget(RenderTexture& target, bool keepContents) {
    GlTarget& t = gl::targetFor(target);
    const bool multisampled = t.drawFbo != t.fbo;
    if (multisampled && keepContents && t.colorAhead) {
        // A blit went into the resolved picture: carry it into the multisampled one.
        glBindFramebuffer(GL_FRAMEBUFFER, t.drawFbo);
        glViewport(0, 0, target.width(), target.height());
        t.colorAhead = false;
        // The copy reads the resolved texture and writes the multisampled buffer. These are
        // separate images, so the target can be its own source here.
        drawFullScreen(target, gl::copyShader(), nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.drawFbo);
    glViewport(0, 0, target.width(), target.height());
    t.colorAhead = false;
    // Set before anything is drawn: from here on the resolved picture counts as stale, and whoever
    // reads it must resolve first.
    t.needsResolve = multisampled;
}

void GlRenderBackend::applyState(const Shader& s) {
    if (s.blend == BlendMode::Off) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        switch (s.blend) {
            case BlendMode::Additive:
                // The alpha factors ZERO and ONE leave the target's alpha as it was: added light
                // brightens the colour without making the pixel more opaque.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            default:
                // Alpha is blended with factor ONE so that coverage adds up properly: 0.5 drawn
                // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Multiplying by the source alpha here too
                // would give only 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                break;
        }
    }
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // The test stays enabled even for shaders that ignore depth, with ALWAYS as the function,
    // because disabling it would also stop their depth writes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(s.zTest ? GL_LEQUAL : GL_ALWAYS);
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
}

// Uniform values are stored in each program, so this has to run whenever a pass switches to
// another one; values sent to the previous program do not carry over.
void GlRenderBackend::setFrameUniforms(const GlProgram& p, const CameraPass& pass) {
    uniform(p.view, pass.view);
    uniform(p.projection, pass.projection);
    uniform(p.viewProjection, pass.projection * pass.view);
    uniform(p.cameraPosition, pass.position);
    uniform(p.time, pass.time);
    if (p.screenSize >= 0) glUniform2f(p.screenSize, float(pass.size.x), float(pass.size.y));
    if (const LightSetup* l = pass.light) {
        uniform(p.lightDirection, l->direction);
        uniform(p.lightColor, l->color);
        uniform(p.ambientSky, l->ambientSky);
        uniform(p.ambientGround, l->ambientGround);
        uniform(p.worldToShadow, worldToShadow_);
        // The width of one texel in the map's 0 to 1 coordinates, for example 1 / 2048.
        uniform(p.shadowTexel, 1.0f / float(shadowSize_));
        uniform(p.shadowSoft, l->softShadows ? 1.0f : 0.0f);
    }
}

// Sends only what differs from the item before it, as remembered in `state`. Items sharing a
// program, material and properties therefore cost little more than a model matrix and a draw call.
void GlRenderBackend::drawItem(const DrawItem& item, const CameraPass& pass, DrawState& state) {
    const Shader& shader = item.material->shader();
    const GlProgram& p = gl::programFor(shader, frameQuality_.lightShading);
    if (!p.ok) return;
    if (&p != state.program) {
        glUseProgram(p.id);
        setFrameUniforms(p, pass);
        // The material's uniforms live in the program too, so the remembered material and
        // properties are dropped and the first item after a switch sends its own again.
        state = DrawState{&p};
    }
    // Compared by address, not by content: a material or property block changed in the middle of a
    // pass would go unnoticed between two consecutive items that share it.
    if (item.material != state.material || item.properties != state.properties) {
        applyState(shader);
        gl::applyProperties(p, *item.material, item.properties, white_);
        state.material = item.material;
        state.properties = item.properties;
    }
    uniform(p.model, item.model);
    if (p.normalMatrix >= 0) {
        // Under uneven scale a normal needs the inverse transpose to stay perpendicular. With
        // scale (2, 1, 1) the tangent (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0)
        // becomes (0.5, 1, 0): their product is 1 - 1 = 0. The inverse is worked out only for
        // programs that use it.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(n));
    }
    const float strength =
        shadowReady_ && item.receiveShadows && pass.light ? pass.light->shadowStrength : 0.0f;
    if (strength != state.shadowStrength) {
        uniform(p.shadowStrength, strength);
        state.shadowStrength = strength;
    }
    const gl::GlMesh& m = gl::meshFor(*item.mesh);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    queued(size_t(m.indexCount) / 3);
}

// Counts triangles on a software renderer and flushes once enough have gathered, which hands the
// work so far to the driver while the CPU prepares more. The count runs across shadows, items and
// particles and starts again after each flush.
void GlRenderBackend::queued(size_t triangles) {
    if (!softwareRenderer_) return;
    trianglesQueued_ += triangles;
    if (trianglesQueued_ < kSoftwareFlushTriangles) return;
    glFlush();
    trianglesQueued_ = 0;
}

// Uploads the vertices of all batches once, then draws each batch as a range of the shared index
// buffer.
void GlRenderBackend::drawParticles(const CameraPass& pass) {
    if (pass.particles.empty()) return;
    const size_t quads = pass.particleVertices.size() / 4;
    glBindVertexArray(particleVao_);
    if (quads > particleIndexQuads_) {
        // The indices depend only on a quad's number, so the buffer is written again only when it
        // must grow, and then at least doubles: 120 quads after 100 make room for 200. Quad 2
        // starts at vertex 8 and gets 8, 9, 10 and 8, 10, 11.
        particleIndexQuads_ = std::max(quads, particleIndexQuads_ * 2);
        std::vector<uint32_t> idx(particleIndexQuads_ * 6);
        for (size_t q = 0; q < particleIndexQuads_; ++q) {
            const auto v = uint32_t(q * 4);
            const uint32_t pattern[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy_n(pattern, 6, idx.data() + q * 6);
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.particleVertices.size() * sizeof(ParticleVertex)),
                 pass.particleVertices.data(), GL_STREAM_DRAW);
    const GlProgram* bound = nullptr;
    for (const ParticleBatch& b : pass.particles) {
        const Shader& shader = b.material->shader();
        const GlProgram& p = gl::programFor(shader, frameQuality_.lightShading);
        if (!p.ok) continue;
        if (&p != bound) {
            glUseProgram(p.id);
            setFrameUniforms(p, pass);
            bound = &p;
        }
        applyState(shader);
        uniform(p.model, glm::mat4(1));
        // Particles take no shadows. The value has to be sent, as the program may still hold the
        // strength of a mesh drawn with it before.
        uniform(p.shadowStrength, 0.0f);
        gl::applyProperties(p, *b.material, nullptr, white_);
        glBindVertexArray(particleVao_);
        // The last argument is a byte offset into the index buffer: a batch starting at quad 10
        // skips 60 indices, or 240 bytes. The indices already name the right vertices, so no base
        // vertex is needed.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(b.firstQuad * 6 * sizeof(uint32_t)));
        queued(b.quadCount * 2);
    }
    glBindVertexArray(0);
}

void GlRenderBackend::drawPass(const CameraPass& pass, RenderTexture& target) {
    bindTarget(target, pass.clear != CameraClear::SolidColor);
    // Clearing obeys the depth mask. If the last shader had depth writes off, the depth buffer
    // would keep its old contents.
    glDepthMask(GL_TRUE);
    if (pass.clear == CameraClear::SolidColor) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (pass.clear == CameraClear::Depth) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The camera's view mirrors z, so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0 + gl::kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    DrawState state;
    // Opaque items come first, so that their depth hides the transparent ones behind them and
    // blending finds the finished background. Particles follow the transparent items whatever
    // their distance.
    for (const DrawItem& item : pass.opaque) drawItem(item, pass, state);
    for (const DrawItem& item : pass.transparent) drawItem(item, pass, state);
    drawParticles(pass);
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
}

// Draws over the bound framebuffer's viewport; the caller chooses both, and must have resolved the
// source before binding, since resolving changes the binding.
void GlRenderBackend::drawFullScreen(const Texture& source, const Shader& shader,
                                     const PropertyBlock* values, bool lightShading) {
    const GlProgram& p = gl::programFor(shader, lightShading);
    if (!p.ok) return;
    glUseProgram(p.id);
    applyState(shader);
    glDisable(GL_CULL_FACE);
    // A blit is a picture operation: a target with a depth buffer (an unsampled screen) must
    // not hide it behind the depth of an earlier pass.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    if (p.screenSize >= 0) glUniform2f(p.screenSize, float(source.width()), float(source.height()));
    uniform(p.time, Time::time());
    PropertyBlock main;
    gl::applyProperties(p, values ? *values : main, nullptr, white_);
    // "_MainTex" is always the source picture.
    static const int kMainTex = shaderPropertyId("_MainTex");
    // Each 2-D sampler takes a unit, so the count moves on past the others as well as "_MainTex".
    // It stops below kShadowUnit, which drawPass() uses for the shadow map.
    GLint unit = 0;
    for (const GlProgram::Property& prop : p.properties) {
        if (prop.type != GL_SAMPLER_2D) continue;
        if (prop.id == kMainTex) {
            // Fetched before the unit is selected, so that GL calls made on the way cannot come
            // between selecting the unit and binding to it.
            const GLuint name = gl::textureFor(source);
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, name);
            // For a 1280 x 720 source this is (1/1280, 1/720, 1280, 720). The smoothing shader
            // takes its steps from the first two and its last valid texel from the other two.
            if (prop.texelSize >= 0)
                glUniform4f(prop.texelSize, 1.0f / float(source.width()),
                            1.0f / float(source.height()), float(source.width()),
                            float(source.height()));
        }
        if (unit + 1 < gl::kShadowUnit) ++unit;
    }
    glActiveTexture(GL_TEXTURE0);
    const gl::GlMesh& m = gl::meshFor(*fullScreen_);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// Draws the source over the resolved buffer of the destination, through the material's shader or a
// plain copy. The scissor is left as the caller set it, which blitRegion() depends on.
void GlRenderBackend::blit(const Texture& source, RenderTexture& destination,
                           const Material* material) {
    // Sampling a texture while drawing into it is undefined in GL.
    if (&source == &destination) {
        logError(
            "blit from a render texture into itself is not possible; blit into a "
            "temporary render texture first");
        return;
    }
    gl::textureFor(source);  // resolves the source before the target is bound
    GlTarget& t = gl::targetFor(destination);
    const bool blends = material && material->shader().blend != BlendMode::Off;
    // Only a blending blit reads what the destination held, so only then are newer samples brought
    // in first. Otherwise the picture is to be overwritten and the resolve would be wasted.
    if (t.needsResolve && blends) gl::resolve(t, destination);
    t.needsResolve = false;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, destination.width(), destination.height());
    glFrontFace(GL_CCW);
    drawFullScreen(source, material ? material->shader() : gl::copyShader(), material);
    t.colorAhead = t.drawFbo != t.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::copy(const RenderTexture& source, RenderTexture& destination) {
    if (&source == &destination) return;
    if (source.width() != destination.width() || source.height() != destination.height()) {
        blit(source, destination, nullptr);  // scaled by drawing: see scaleInto()
        return;
    }
    blitColour(source, destination);
}

void GlRenderBackend::blitRegion(const Texture& source, RenderTexture& destination,
                                 const Material* material, glm::ivec4 region) {
    // Resolves go first: the scissor cuts them too. The texels outside the region must be
    // kept, so a multisampled destination is resolved even when the blit does not blend.
    gl::textureFor(source);
    GlTarget& t = gl::targetFor(destination);
    // Done here because blit() drops a pending resolve when it does not blend, and the texels
    // outside the region would then keep an outdated colour.
    if (t.needsResolve) gl::resolve(t, destination);
    // The full-screen triangle is cut to the region before it is rasterised.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x, region.y, region.z, region.w);
    blit(source, destination, material);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderBackend::clear(RenderTexture& target, glm::vec4 color) {
    GlTarget& t = gl::targetFor(target);
    glClearColor(color.r, color.g, color.b, color.a);
    glDepthMask(GL_TRUE);
    // Both buffers get the same colour, so neither is ahead and both flags can be dropped. Without
    // multisampling the two names are the same framebuffer.
    for (GLuint fbo : {t.fbo, t.drawFbo}) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, target.width(), target.height());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.needsResolve = false;
    t.colorAhead = false;
}

// The reference holds only until makeScreen() next replaces the targets, so it should not be kept
// across frames.
RenderTexture& GlRenderBackend::finalPicture() {
    return composed_ ? *composed_ : *picture_;
}

void GlRenderBackend::bindWindow() {
    const glm::ivec2 drawable = window_->drawableSize();
    const glm::ivec4 r = window_->screenRect();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (r.x > 0 || r.y > 0 || r.z < drawable.x || r.w < drawable.y) {
        // The bars beside the picture.
        glViewport(0, 0, drawable.x, drawable.y);
        glClearColor(0, 0, 0, 1);
        // A clear ignores the viewport and fills the whole window, including the part the picture
        // then covers. It is skipped when the picture leaves no bars.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(r.x, r.y, r.z, r.w);
}

// Takes the rectangle as x, y, width and height. Equal sizes are copied directly, others go
// through scaleInto(); either way `fbo` is bound at the end.
void GlRenderBackend::blitInto(const RenderTexture& source, GLuint fbo, glm::ivec4 rect) {
    if (source.width() != rect.z || source.height() != rect.w) {
        scaleInto(source, fbo, rect);
        return;
    }
    GlTarget& s = gl::targetFor(source);
    if (s.needsResolve) gl::resolve(s, source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, source.width(), source.height(), rect.x, rect.y, rect.x + rect.z,
                      rect.y + rect.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void GlRenderBackend::scaleInto(const Texture& source, GLuint fbo, glm::ivec4 rect) {
    // Drawn as a textured triangle, not blitted: a software rasteriser's filtered framebuffer
    // blit costs it almost twice as much per pixel as the plain copy program.
    gl::textureFor(source);  // resolves a multisampled source before the target is bound
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(rect.x, rect.y, rect.z, rect.w);
    glFrontFace(GL_CCW);
    drawFullScreen(source, gl::copyShader(), nullptr);
}

void GlRenderBackend::composeInto(GLuint fbo, glm::ivec4 rect) {
    // The 3-D picture is smoothed at its own size, then scaled up (when drawn smaller) into
    // the full-size picture the UI is drawn over. Each step is a pass over every pixel, which
    // a software rasteriser pays for in full: no step writes a picture only to copy it on.
    const bool sameSize = picture_->width() == rect.z && picture_->height() == rect.w;
    if (!frameQuality_.postAA) {
        blitInto(*picture_, fbo, rect);
        return;
    }
    // Resolving binds framebuffers of its own, so it comes before the target is bound.
    gl::textureFor(*picture_);
    glFrontFace(GL_CCW);
    if (sameSize) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(rect.x, rect.y, rect.z, rect.w);
        drawFullScreen(*picture_, gl::fxaaShader(), nullptr, frameQuality_.lightShading);
        return;
    }
    // The smoothing shader reads texels at its own pixel position, so its target must have the
    // picture's size. A 960 x 540 picture for a 1280 x 720 rectangle is thus smoothed at 960 x 540
    // and scaled afterwards.
    GlTarget& s = gl::targetFor(*smallSmoothed_);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, smallSmoothed_->width(), smallSmoothed_->height());
    drawFullScreen(*picture_, gl::fxaaShader(), nullptr, frameQuality_.lightShading);
    s.needsResolve = false;
    s.colorAhead = false;
    blitInto(*smallSmoothed_, fbo, rect);
}

Painter2D& GlRenderBackend::beginOverlay() {
    // The UI is recorded now and drawn by endOverlay(), after the picture under it is composed:
    // composing waits for the driver to finish the 3-D picture, and building the UI meanwhile
    // keeps the CPU busy instead of waiting first and building after.
    const glm::ivec2 size =
        keepsPicture_ ? glm::ivec2(finalPicture().width(), finalPicture().height()) : screenSize();
    // The UI is recorded in pixels of the final picture, so it keeps full sharpness when the 3-D
    // picture is drawn smaller.
    painter_->begin(size);
    return *painter_;
}

void GlRenderBackend::endOverlay() {
    if (!keepsPicture_) {
        // Straight into the window: the UI goes over the composed picture there, and present()
        // only swaps.
        bindWindow();
        const glm::ivec4 r = window_->screenRect();
        composeInto(0, r);
        // The composition may have gone through another target, so the window and its viewport are
        // set again for the UI.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(r.x, r.y, r.z, r.w);
    } else {
        if (composed_) {
            GlTarget& c = gl::targetFor(*composed_);
            composeInto(c.fbo, {0, 0, composed_->width(), composed_->height()});
            c.needsResolve = false;
        }
        RenderTexture& out = finalPicture();
        GlTarget& t = gl::targetFor(out);
        // Without composed_ the final picture is picture_ itself, perhaps with samples not yet
        // resolved. The UI goes into the resolved buffer, so the 3-D picture has to be there
        // first; a later resolve would wipe the UI out.
        if (t.needsResolve) gl::resolve(t, out);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, out.width(), out.height());
        t.colorAhead = t.drawFbo != t.fbo;
    }
    painter_->end();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderBackend::present() {
    if (keepsPicture_) {
        RenderTexture& out = finalPicture();
        bindWindow();
        blitInto(out, 0, window_->screenRect());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    window_->swap();
    const int fps = Application::targetFrameRate();
    // The time runs from beginFrame() to after the swap, so waiting inside the swap counts too.
    // The budget is 1000 / 60, about 16.7 ms, when no positive target rate is set.
    governor_.recordFrame(float(nowMs() - frameStart_), 1000.0f / float(fps > 0 ? fps : 60));
    if (const GLenum e = glGetError(); e != GL_NO_ERROR && !errorReported_) {
        // Reported once per run of the backend, so that an error repeated in each frame does not
        // flood the log.
        errorReported_ = true;
        logError("OpenGL reported error " + std::to_string(e) + " during a frame");
    }
}

// Gives four floats per pixel with the bottom row first, as GL stores them; unlike readScreen() it
// does not turn the rows over.
bool GlRenderBackend::readPixels(const RenderTexture& source, std::vector<float>& rgba) {
    GlTarget& t = gl::targetFor(source);
    if (t.needsResolve) gl::resolve(t, source);
    rgba.assign(size_t(source.width()) * size_t(source.height()) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, source.width(), source.height(), GL_RGBA, GL_FLOAT, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool GlRenderBackend::readScreen(ImageData& out) {
    // Without a kept picture the frame exists only in the window, so the call fails and leaves
    // `out` untouched.
    if (!keepsPicture_) return false;
    RenderTexture& picture = finalPicture();
    GlTarget& t = gl::targetFor(picture);
    if (t.needsResolve) gl::resolve(t, picture);
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.width = w;
    out.height = h;
    out.rgba.resize(bottomUp.size());
    const size_t row = size_t(w) * 4;
    // GL's first row is the bottom one, the image's first row the top: with h = 3, row 0 of the
    // image comes from row 2 of the buffer.
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomUp.data() + size_t(h - 1 - y) * row, row,
                    out.rgba.data() + size_t(y) * row);
    return true;
}

}  // namespace engine

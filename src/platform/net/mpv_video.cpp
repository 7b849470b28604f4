// The video player on libmpv: mpv demuxes and decodes on its own threads; its OpenGL render
// API draws the newest picture into the player's render texture on the main thread, where
// the window's GL context is current.
#include <SDL.h>
#include <epoxy/gl.h>
#include <atomic>
#include <clocale>

#include "platform/core/log.h"
#include "platform/net/mpv_library.h"
#include "platform/net/video_player.h"
#include "platform/render/gl/gl_objects.h"
#include "platform/render/texture.h"

namespace engine {
namespace {

void* procAddress(void*, const char* name) {
    return SDL_GL_GetProcAddress(name);
}

// What a draw by mpv may change that the renderer relies on between its own passes.
class SavedGlState {
  public:
    SavedGlState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        blend_ = glIsEnabled(GL_BLEND);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    }
    ~SavedGlState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_);
        glActiveTexture(GLenum(activeTexture_));
        blend_ ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        scissor_ ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
        glUseProgram(0);
        glBindVertexArray(0);
    }
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

  private:
    GLint drawFbo_ = 0, readFbo_ = 0, viewport_[4] = {0, 0, 0, 0}, unpack_ = 4,
          activeTexture_ = GL_TEXTURE0;
    GLboolean blend_ = GL_FALSE, scissor_ = GL_FALSE;
};

class MpvVideoBackend final : public VideoBackend {
  public:
    ~MpvVideoBackend() override {
        // The render context goes first, while the GL context is still there.
        if (render_) lib_->renderContextFree(render_);
        if (mpv_) lib_->terminateDestroy(mpv_);
    }

    void play(const std::string& url, bool loop, bool mute) override {
        error_.clear();
        frames_ = 0;
        if (!ensureStarted()) {
            state_ = VideoState::Failed;
            return;
        }
        lib_->setPropertyString(mpv_, "loop-file", loop ? "inf" : "no");
        lib_->setPropertyString(mpv_, "mute", mute ? "yes" : "no");
        const char* cmd[] = {"loadfile", url.c_str(), "replace", nullptr};
        if (const int rc = lib_->command(mpv_, cmd); rc < 0) {
            state_ = VideoState::Failed;
            error_ = lib_->errorString(rc);
            return;
        }
        state_ = VideoState::Preparing;
    }

    void stop() override {
        if (mpv_ && state_ != VideoState::Stopped) {
            const char* cmd[] = {"stop", nullptr};
            lib_->command(mpv_, cmd);
        }
        state_ = VideoState::Stopped;
    }

    void update(RenderTexture* target) override {
        if (!mpv_) return;
        if (wake_.exchange(false)) takeEvents();
        if (!render_ || !redraw_.exchange(false)) return;
        if (!(lib_->renderContextUpdate(render_) & MPV_RENDER_UPDATE_FRAME)) return;
        if (!target || state_ == VideoState::Stopped) return;
        const SavedGlState saved;
        const gl::GlTarget& t = gl::targetFor(*target);
        mpv_opengl_fbo fbo{int(t.fbo), target->width(), target->height(), 0};
        // The texture is sampled with v up, so the picture's top row goes to the top.
        int flip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (lib_->renderContextRender(render_, params) >= 0) ++frames_;
    }

    VideoState state() const override { return state_; }
    const std::string& error() const override { return error_; }
    int framesDrawn() const override { return frames_; }
    bool decodes() const override { return true; }

  private:
    bool ensureStarted() {
        if (mpv_) return render_ != nullptr;
        if (!lib_ && !(lib_ = mpvLibrary(error_))) return false;
        // mpv reads numbers with the C locale's decimal point.
        std::setlocale(LC_NUMERIC, "C");
        mpv_ = lib_->create();
        if (!mpv_) {
            error_ = "libmpv could not start";
            return false;
        }
        // A muted picture, nothing else: no audio output, no scripts, no user configuration,
        // no helper programs for web pages, no terminal.
        for (auto [name, value] :
             {std::pair{"vo", "libmpv"},
              {"ao", "null"},
              {"aid", "no"},
              {"hwdec", "no"},
              {"config", "no"},
              {"load-scripts", "no"},
              {"ytdl", "no"},
              {"osc", "no"},
              {"input-default-bindings", "no"},
              {"terminal", "no"},
              {"network-timeout", "10"},
              // A stream never leads the decoder to other files or
              // protocols (playlists, manifests, references).
              {"access-references", "no"},
              {"demuxer-lavf-o", "protocol_whitelist=[http,https,tcp,tls,crypto]"},
              {"idle", "yes"},
              {"keep-open", "no"}})
            if (lib_->setOptionString(mpv_, name, value) < 0)
                logWarning(std::string("libmpv does not take the option ") + name);
        if (const int rc = lib_->initialize(mpv_); rc < 0) {
            error_ = lib_->errorString(rc);
            return false;
        }
        lib_->setWakeupCallback(
            mpv_, [](void* self) { static_cast<MpvVideoBackend*>(self)->wake_ = true; }, this);
        mpv_opengl_init_params gl{procAddress, nullptr};
        const char* api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        {
            const SavedGlState saved;
            if (const int rc = lib_->renderContextCreate(&render_, mpv_, params); rc < 0) {
                error_ = std::string("no OpenGL rendering: ") + lib_->errorString(rc);
                render_ = nullptr;
                return false;
            }
        }
        lib_->renderContextSetUpdateCallback(
            render_, [](void* self) { static_cast<MpvVideoBackend*>(self)->redraw_ = true; }, this);
        return true;
    }

    void takeEvents() {
        for (;;) {
            const mpv_event* e = lib_->waitEvent(mpv_, 0);
            if (e->event_id == MPV_EVENT_NONE) return;
            if (e->event_id == MPV_EVENT_FILE_LOADED && state_ == VideoState::Preparing) {
                state_ = VideoState::Playing;
            } else if (e->event_id == MPV_EVENT_END_FILE) {
                const auto* end = static_cast<const mpv_event_end_file*>(e->data);
                // A stop or a replacing play ends the old file too; only its own end counts.
                if (end->reason == MPV_END_FILE_REASON_ERROR && state_ != VideoState::Stopped) {
                    state_ = VideoState::Failed;
                    error_ = lib_->errorString(end->error);
                } else if (end->reason == MPV_END_FILE_REASON_EOF &&
                           state_ == VideoState::Playing) {
                    state_ = VideoState::Stopped;
                }
            }
        }
    }

    const MpvLibrary* lib_ = nullptr;
    mpv_handle* mpv_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> wake_{false};
    std::atomic<bool> redraw_{false};
    VideoState state_ = VideoState::Stopped;
    std::string error_;
    int frames_ = 0;
};

}  // namespace

std::unique_ptr<VideoBackend> makeMpvVideoBackend() {
    return std::make_unique<MpvVideoBackend>();
}

}  // namespace engine

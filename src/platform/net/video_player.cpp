/*
 * Streams a video by handing an address to a backend that is made on first need. play() vets the
 * address, creates the texture if the backend decodes, and starts the stream; update() then passes
 * that texture to the backend. State and error come from the backend unless a refusal overrides
 * them, and a change is passed on to the callback through notify(). The factory slot is shared by
 * all players and guarded by a mutex.
 */
#include "platform/net/video_player.h"

#include <mutex>

#include "platform/core/log.h"
#include "platform/net/opener.h"

#include "platform/render/texture.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(VideoPlayer, "VideoPlayer");

namespace {

std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

VideoPlayer::BackendFactory& factorySlot() {
    static VideoPlayer::BackendFactory f;
    return f;
}

}  // namespace

void VideoPlayer::setBackendFactory(BackendFactory factory) {
    std::lock_guard lock(factoryMutex());
    factorySlot() = std::move(factory);
}

VideoBackend& VideoPlayer::backend() {
    if (!backend_) {
        // The factory is copied under the lock and run outside it, so one that calls
        // setBackendFactory() does not deadlock on the mutex.
        BackendFactory factory;
        {
            std::lock_guard lock(factoryMutex());
            factory = factorySlot();
        }
        if (factory) backend_ = factory();
        // Covers both an empty slot and a factory that returned null.
        if (!backend_) backend_ = makeNullVideoBackend();
    }
    return *backend_;
}

void VideoPlayer::play() {
    VideoBackend& b = backend();
    refused_.clear();
    // The address may come from outside (a downloaded list): only web streams are opened,
    // never local files or the decoder's own pseudo-protocols.
    if (!Opener::isOpenable(url)) {
        // Ends the earlier stream, which would otherwise play on behind a Failed state.
        b.stop();
        refused_ = "only http and https addresses stream";
        logWarning("video refused: " + refused_);
        notify();
        return;
    }
    if (b.decodes() && !texture_) {
        // Each side is at least 16 pixels: 480 x 8 becomes 480 x 16. The texture is kept for later
        // plays, so a changed textureSize does not resize it.
        const glm::ivec2 size = glm::max(glm::ivec2(textureSize), glm::ivec2(16));
        texture_ = std::make_shared<RenderTexture>(size.x, size.y, 0);
    }
    b.play(url, isLooping, mute);
    notify();
}

void VideoPlayer::stop() {
    refused_.clear();
    if (!backend_) return;
    backend_->stop();
    notify();
}

VideoState VideoPlayer::state() const {
    if (!refused_.empty()) return VideoState::Failed;
    return backend_ ? backend_->state() : VideoState::Stopped;
}

const std::string& VideoPlayer::error() const {
    static const std::string none;
    if (!refused_.empty()) return refused_;
    return backend_ ? backend_->error() : none;
}

int VideoPlayer::framesDrawn() const {
    return backend_ ? backend_->framesDrawn() : 0;
}

bool VideoPlayer::decodes() const {
    return backend_ && backend_->decodes();
}

void VideoPlayer::update() {
    if (!backend_) return;
    backend_->update(texture_.get());
    notify();
}

void VideoPlayer::notify() {
    const VideoState now = state();
    if (now == reported_) return;
    // Stored before the callback runs, so a callback that calls play() or stop() compares against
    // the new state and does not get the same one twice.
    reported_ = now;
    if (onStateChanged) onStateChanged(now);
}

void VideoPlayer::onDisable() {
    stop();
}

void VideoPlayer::onDestroy() {
    backend_.reset();
    texture_.reset();
}

void VideoPlayer::readFields(FieldReader& r) {
    r("url", url);
    r("isLooping", isLooping);
    r("mute", mute);
    r("textureSize", textureSize);
}

}  // namespace engine

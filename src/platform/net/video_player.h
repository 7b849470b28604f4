#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace engine {

class RenderTexture;

enum class VideoState {
    Stopped,    // nothing plays
    Preparing,  // the stream is being opened
    Playing,    // the stream is open and plays (looping, if asked)
    Failed,     // the stream could not be opened or broke off; see error()
};

// What decodes and draws a video player's stream. Main thread only; the backend's own
// threads hand their news over in update().
class VideoBackend {
  public:
    virtual ~VideoBackend() = default;
    // Starts streaming from the address, replacing what plays; returns at once.
    virtual void play(const std::string& url, bool loop, bool mute) = 0;
    virtual void stop() = 0;
    // Once per frame: takes in what happened since the last call and, when a new picture is
    // decoded, draws it into target (null: nothing is drawn).
    virtual void update(RenderTexture* target) = 0;
    virtual VideoState state() const = 0;
    virtual const std::string& error() const = 0;
    // Pictures drawn since the last play().
    virtual int framesDrawn() const = 0;
    // False for a player that reports states without decoding (headless runs).
    virtual bool decodes() const = 0;
};

// A video streamed from an address and drawn into a texture, which a UI element can show
// (RawImage). Muted and looping unless told otherwise; stopped when its object is
// deactivated. Only http and https addresses stream; any other is refused (Failed, with a
// log line). The backend comes from the factory installed for the run: libmpv through its
// OpenGL render API in a window, the null player (states without pictures) headless.
//
// Template fields: "url", "isLooping", "mute", "textureSize" ([w, h] pixels).
class VideoPlayer : public Component {
  public:
    std::string url;
    bool isLooping = true;
    bool mute = true;
    glm::vec2 textureSize{480, 270};  // pixels
    // Runs on the main thread whenever state() changes.
    std::function<void(VideoState)> onStateChanged;

    // Starts streaming url from its beginning.
    void play();
    void stop();
    VideoState state() const;
    bool isPlaying() const { return state() == VideoState::Playing; }
    const std::string& error() const;
    int framesDrawn() const;
    bool decodes() const;
    // The picture, made at the first play() when the backend decodes; null otherwise.
    const std::shared_ptr<RenderTexture>& texture() const { return texture_; }

    using BackendFactory = std::function<std::unique_ptr<VideoBackend>()>;
    // The factory of this run's players (null: the null player). Players made before keep
    // the backend they have.
    static void setBackendFactory(BackendFactory factory);

    void readFields(FieldReader& r) override;

  protected:
    void update() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    VideoBackend& backend();
    void notify();

    std::unique_ptr<VideoBackend> backend_;
    std::shared_ptr<RenderTexture> texture_;
    VideoState reported_ = VideoState::Stopped;
    std::string refused_;  // why the last play() was refused; empty: it was not
};

// The player of headless runs: it decodes nothing and draws nothing, but goes through the
// states a real player would: Preparing at play(), Playing one frame later, Stopped at
// stop().
std::unique_ptr<VideoBackend> makeNullVideoBackend();
// libmpv through its OpenGL render API, drawing into the player's texture. Needs the GL
// context of the window current on the main thread.
std::unique_ptr<VideoBackend> makeMpvVideoBackend();

}  // namespace engine

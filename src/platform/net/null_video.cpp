/*
 * A video backend that decodes and draws nothing and only steps through the playback states: play
 * sets Preparing, the next update makes it Playing, and it stays so until stop or another play.
 */
#include <string>

#include "platform/net/video_player.h"

namespace engine {
namespace {

class NullVideoBackend final : public VideoBackend {
  public:
    void play(const std::string&, bool, bool) override { state_ = VideoState::Preparing; }
    void stop() override { state_ = VideoState::Stopped; }
    void update(RenderTexture*) override {
        // Only Preparing advances, so an update after stop does not restart playback.
        if (state_ == VideoState::Preparing) state_ = VideoState::Playing;
    }
    VideoState state() const override { return state_; }
    const std::string& error() const override { return error_; }
    int framesDrawn() const override { return 0; }
    bool decodes() const override { return false; }

  private:
    const std::string error_;  // it never fails
    VideoState state_ = VideoState::Stopped;
};

}  // namespace

std::unique_ptr<VideoBackend> makeNullVideoBackend() {
    return std::make_unique<NullVideoBackend>();
}

}  // namespace engine

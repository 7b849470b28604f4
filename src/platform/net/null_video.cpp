#include <string_view>

#include "platform/net/video_player.h"

namespace engine {
namespace {

bool streamable(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://", "file://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

class NullVideoBackend final : public VideoBackend {
  public:
    void play(const std::string& url, bool, bool) override {
        url_ = url;
        error_.clear();
        state_ = VideoState::Preparing;
    }
    void stop() override { state_ = VideoState::Stopped; }
    void update(RenderTexture*) override {
        if (state_ != VideoState::Preparing) return;
        if (streamable(url_)) {
            state_ = VideoState::Playing;
        } else {
            state_ = VideoState::Failed;
            error_ = "no stream at this address";
        }
    }
    VideoState state() const override { return state_; }
    const std::string& error() const override { return error_; }
    int framesDrawn() const override { return 0; }
    bool decodes() const override { return false; }

  private:
    std::string url_;
    std::string error_;
    VideoState state_ = VideoState::Stopped;
};

}  // namespace

std::unique_ptr<VideoBackend> makeNullVideoBackend() {
    return std::make_unique<NullVideoBackend>();
}

}  // namespace engine

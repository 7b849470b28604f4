// The video player opens web streams only: an address from a downloaded list never makes the
// decoder read a local file or one of its own pseudo-protocols.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/net/video_player.h"

namespace {

TEST(VideoPlayerTest, OnlyWebAddressesStream) {
    struct Case {
        const char* url;
        bool streams;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/videos/a.webm", true},
        {"HTTPS://example.org/a.webm", true},
        {"file:///etc/passwd", false},
        {"/home/player/a.webm", false},
        {"lavfi://testsrc", false},
        {"edl://%10%/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    engine::Engine engine;
    auto& player = engine.scene().createObject("player").addComponent<engine::VideoPlayer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        player.url = c.url;
        player.play();
        engine.runFrames(2);
        EXPECT_EQ(player.state(),
                  c.streams ? engine::VideoState::Playing : engine::VideoState::Failed);
        EXPECT_EQ(player.error().empty(), c.streams);
        player.stop();
        EXPECT_EQ(player.state(), engine::VideoState::Stopped);
    }
}

}  // namespace

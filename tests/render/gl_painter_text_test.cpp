// How the painter fills its glyph atlas without stalling a frame: glyphs new in a frame are
// uploaded together before the batch that reads them, and a text whose size changes from frame
// to frame is drawn from a near size until its size holds. The picture must come out as a
// painter that rasterised everything at once draws it.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../gl_test_window.h"
#include "platform/render/gl/gl_painter.h"
#include "platform/render/window.h"
#include "platform/resources/resources.h"

using namespace engine;

namespace {

constexpr glm::ivec2 kScreen{320, 160};

using TextDraw = std::function<void(Painter2D&)>;

class GlPainterText : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window_ = openTestWindow(kScreen, error);
        ASSERT_TRUE(window_) << error;
    }
    void TearDown() override { window_.reset(); }

    // One frame of the painter over a cleared screen, read back as RGBA.
    static std::vector<uint8_t> paint(gl::GlPainter& painter, const TextDraw& draw) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kScreen.x, kScreen.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        painter.begin(kScreen);
        draw(painter);
        painter.end();
        std::vector<uint8_t> pixels(size_t(kScreen.x) * kScreen.y * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kScreen.x, kScreen.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // A label in the UI's style: outline and soft shadow, so fill and halo glyphs both show.
    static TextDraw label(std::string text, float size, float y) {
        return [=](Painter2D& p) {
            TextStyle style;
            style.size = size;
            style.align = TextAlign::Center;
            style.outlineWidth = size / 12;
            style.shadowColour = {0, 0, 0, 0.6f};
            style.shadowOffset = {2, 2};
            style.shadowSoftness = size / 20;
            p.drawText(text, {0, y}, {float(kScreen.x), y + size * 1.4f}, style);
        };
    }

    static int lit(const std::vector<uint8_t>& rgba) {
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) n += rgba[i] > 128;
        return n;
    }

    static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += std::abs(a[i] - b[i]) > 2;
        return n;
    }

    std::unique_ptr<Window> window_;
};

TEST_F(GlPainterText, GlyphsNewAfterOtherBatchesOfTheFrameStillDraw) {
    // Text, a shape (another batch), then text of glyphs not seen before in that frame.
    const TextDraw frame = [](Painter2D& p) {
        label("Stage 12", 36, 10)(p);
        RoundedRect shape;
        shape.min = {20, 70};
        shape.max = {60, 90};
        shape.radius = 6;
        p.drawRoundedRect(shape);
        label("WQXZ kv", 40, 100)(p);
    };
    gl::GlPainter fresh;
    const std::vector<uint8_t> first = paint(fresh, frame);
    ASSERT_GT(lit(paint(fresh, label("WQXZ kv", 40, 100))), 300) << "the late text draws nothing";

    // A painter that has every glyph already in its atlas draws the same frame.
    gl::GlPainter warm;
    paint(warm, label("Stage 12", 36, 10));
    paint(warm, label("WQXZ kv", 40, 100));
    EXPECT_EQ(differing(first, paint(warm, frame)), 0);
}

// A painter made in a later window of the process draws: nothing of the first window's GL
// objects is taken for its own.
TEST_F(GlPainterText, APainterInALaterWindowDraws) {
    const std::vector<uint8_t> first = [] {
        gl::GlPainter painter;
        return paint(painter, label("Score 4096", 40, 20));
    }();
    ASSERT_GT(lit(first), 500);
    window_.reset();
    std::string error;
    window_ = openTestWindow(kScreen, error);
    ASSERT_TRUE(window_) << error;
    gl::GlPainter painter;
    EXPECT_EQ(differing(paint(painter, label("Score 4096", 40, 20)), first), 0);
}

TEST_F(GlPainterText, AChangingSizeDrawsNearAndThenExactlyOnceItHolds) {
    gl::GlPainter exact;
    const std::vector<uint8_t> at40 = paint(exact, label("Score 4096", 40, 20));
    ASSERT_GT(lit(at40), 500);

    // Animated in from 46: its first frame at 40 is drawn from the 46 glyphs, scaled.
    gl::GlPainter animated;
    paint(animated, label("Score 4096", 46, 20));
    const std::vector<uint8_t> near = paint(animated, label("Score 4096", 40, 20));
    EXPECT_NEAR(lit(near), lit(at40), lit(at40) / 8) << "the stand-in size looks unlike the text";
    // Held for a second frame, the text is drawn from its own size.
    EXPECT_EQ(differing(paint(animated, label("Score 4096", 40, 20)), at40), 0);

    // A size too far from any in the atlas is rasterised at once.
    const struct { float from, to; } farCases[] = {{20, 40}, {80, 40}};
    for (const auto& c : farCases) {
        gl::GlPainter painter;
        paint(painter, label("Score 4096", c.from, 20));
        EXPECT_EQ(differing(paint(painter, label("Score 4096", c.to, 20)), at40), 0)
            << "from " << c.from;
    }
}

}  // namespace

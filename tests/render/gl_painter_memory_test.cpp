// What the painter keeps on the GPU instead of in memory: a glyph atlas that starts small and
// grows as glyphs arrive, and images whose decoded pixels go once uploaded. Neither may change
// what is drawn.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../gl_test_window.h"
#include "platform/render/gl/gl_painter.h"
#include "platform/render/window.h"
#include "platform/resources/image_data.h"
#include "platform/resources/resources.h"

using namespace engine;

namespace {

constexpr glm::ivec2 kSize{320, 120};

class GlPainterMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        window_ = openTestWindow(kSize, error);
        ASSERT_TRUE(window_) << error;
        painter_ = std::make_unique<gl::GlPainter>();
    }
    void TearDown() override {
        painter_.reset();
        window_.reset();
    }

    // One pass over a cleared screen: what draw paints, read back as RGBA rows from the bottom.
    template <typename Draw>
    std::vector<uint8_t> paint(Draw draw) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSize.x, kSize.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        painter_->begin(kSize);
        draw(*painter_);
        painter_->end();
        std::vector<uint8_t> pixels(size_t(kSize.x) * kSize.y * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize.x, kSize.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static void label(Painter2D& p) {
        TextStyle style;
        style.size = 40;
        style.align = TextAlign::Center;
        style.outlineWidth = 3;
        p.drawText("Glimmet 25", {0, 20}, {float(kSize.x), 100}, style);
    }

    static glm::ivec4 pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        const size_t i = (size_t(y) * kSize.x + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<gl::GlPainter> painter_;
};

TEST_F(GlPainterMemory, GrowsOnDemandAndKeepsTheGlyphsPlacedBefore) {
    const std::vector<uint8_t> before = paint(label);
    const glm::ivec2 small = painter_->atlasSize();
    int lit = 0;
    for (size_t i = 0; i < before.size(); i += 4) lit += before[i] > 128;
    ASSERT_GT(lit, 200) << "the label draws nothing to compare";

    // Many more glyphs (below the screen, so only the atlas sees them) make it grow.
    paint([](Painter2D& p) {
        TextStyle style;
        for (int size = 24; size <= 96; size += 6) {
            style.size = float(size);
            style.outlineWidth = float(size % 4);
            p.drawText("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789",
                       {0, -400}, {4000, -300}, style);
        }
    });
    EXPECT_EQ(painter_->atlasSize().x, small.x);
    EXPECT_GT(painter_->atlasSize().y, small.y);

    const std::vector<uint8_t> after = paint(label);
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += std::abs(before[i] - after[i]) > 2;
    EXPECT_EQ(differing, 0) << "the label changed after the atlas grew";
}

// A pass is drawn only when it ends: what it recorded before the atlas grew, or before an
// image's pixels changed, still draws as it was when recorded.
TEST_F(GlPainterMemory, WhatAPassRecordedBeforeTheAtlasGrewOrAnImageChangedDrawsAsRecorded) {
    const std::vector<uint8_t> alone = paint(label);
    painter_ = std::make_unique<gl::GlPainter>();
    const glm::ivec2 small = painter_->atlasSize();
    const std::vector<uint8_t> grown = paint([](Painter2D& p) {
        label(p);
        TextStyle style;
        for (int size = 24; size <= 96; size += 6) {
            style.size = float(size);
            p.drawText("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789",
                       {0, -400}, {4000, -300}, style);
        }
    });
    ASSERT_GT(painter_->atlasSize().y, small.y) << "the atlas did not grow within the pass";
    int differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) differing += std::abs(alone[i] - grown[i]) > 2;
    EXPECT_EQ(differing, 0) << "the text recorded before the atlas grew changed";

    ImageData image;
    image.width = image.height = 2;
    image.rgba.assign(16, 0);
    const auto fill = [&](glm::ivec4 c) {
        for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(c[int(i % 4)]);
    };
    const std::vector<uint8_t> both = paint([&](Painter2D& p) {
        fill({255, 0, 0, 255});
        p.drawQuad({10, 10}, {60, 60}, glm::vec4(1), &image);
        fill({0, 0, 255, 255});
        p.drawQuad({100, 10}, {150, 60}, glm::vec4(1), &image);
    });
    EXPECT_EQ(pixel(both, 35, 35), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(pixel(both, 125, 35), glm::ivec4(0, 0, 255, 255));
}

TEST_F(GlPainterMemory, AnImageDrawsTheSameAfterItsPixelsWentAndItsTextureWasDropped) {
    const auto image = Resources::load<ImageData>("Sprites/Ads/Shop");
    ASSERT_TRUE(image);
    const auto draw = [&](Painter2D& p) {
        p.drawQuad({40, 10}, {140, 110}, glm::vec4(1), image.get());
    };
    const std::vector<uint8_t> first = paint(draw);
    EXPECT_TRUE(image->rgba.empty()) << "the decoded pixels stayed after the upload";
    EXPECT_NE(pixel(first, 90, 60), pixel(first, 200, 60)) << "the image draws nothing";

    // Long undrawn, the texture is freed; the next draw decodes and uploads again.
    for (int i = 0; i < 400; ++i) paint([](Painter2D&) {});
    const std::vector<uint8_t> again = paint(draw);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(image->rgba.empty());
}

}  // namespace

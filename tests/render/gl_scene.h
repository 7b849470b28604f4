/*
 * Lets a test draw a scene through OpenGL and inspect the resulting pixels. Call open() first;
 * then objects go into scene(), frame() renders once and reads the screen back, and pixel() picks
 * a colour from that image.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../gl_test_window.h"
#include "platform/core/engine.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_module.h"
#include "platform/resources/image_data.h"
#include "platform/resources/resources.h"

// An engine with the OpenGL renderer in an offscreen window of the given size.
class GlFixture : public ::testing::Test {
  protected:
    void open(glm::ivec2 size = {540, 960}) {
        std::string error;
        auto window = openTestWindow(size, error);
        ASSERT_TRUE(window) << error;
        engine_ = std::make_unique<engine::Engine>();
        auto backend = std::make_unique<engine::GlRenderBackend>(std::move(window));
        // Taken before the move below empties the pointer; the engine's module then owns the
        // backend, so this stays valid until TearDown.
        backend_ = backend.get();
        engine_->addModule(std::make_unique<engine::RenderModule>(std::move(backend)));
    }
    void TearDown() override { engine_.reset(); }

    engine::Scene& scene() { return engine_->scene(); }
    engine::ImageData frame() {
        engine_->frame();
        engine::ImageData out;
        EXPECT_TRUE(backend_->readScreen(out));
        return out;
    }
    // The pixel at (x, y) from the bottom-left corner.
    static glm::ivec4 pixel(const engine::ImageData& img, int x, int y) {
        // Rows are stored top first: in a 960-pixel-high image, y = 0 reads row 959.
        const size_t i = (size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4;
        return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::GlRenderBackend* backend_ = nullptr;
};

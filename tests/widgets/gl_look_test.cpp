// The widgets' look through the real OpenGL painter: a sample screen (rounded panel with a
// soft shadow, gradient pill buttons with icons and labels, a disabled button, outlined text,
// progress bars) rendered offscreen and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "../gl_test_window.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/screenshot.h"
#include "platform/resources/image_data.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/rect_transform.h"

using namespace engine;

namespace {

int luminance(glm::ivec4 c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

int spread(glm::ivec4 c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

class GlLook : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        auto window = openTestWindow({540, 960}, error);
        ASSERT_TRUE(window) << error;
        engine_ = std::make_unique<Engine>();
        auto backend = std::make_unique<GlRenderBackend>(std::move(window));
        backend_ = backend.get();
        engine_->addModule(std::make_unique<RenderModule>(std::move(backend)));

        GameObject& cam = engine_->scene().createObject("Main Camera");
        cam.addComponent<Camera>().backgroundColor = kSky;

        Template sample{"LookSample", {}};
        std::ifstream(std::string(WIDGETS_TEST_RESOURCES) + "/Prefabs/LookSample.json") >>
            sample.root;
        screen_ = instantiate(sample);
        ASSERT_TRUE(screen_);
    }
    void TearDown() override { engine_.reset(); }

    ImageData frame() {
        engine_->frame();
        ImageData out;
        EXPECT_TRUE(backend_->readScreen(out));
        if (const char* dir = std::getenv("GLIMMET_TEST_SHOTS"); dir && *dir) {
            std::string error;
            EXPECT_TRUE(writePng(out, std::string(dir) + "/look_sample.png", error)) << error;
        }
        return out;
    }
    UiRect rectOf(const char* path) const {
        const GameObject* go = screen_->find(path);
        EXPECT_TRUE(go) << path;
        return go ? go->getComponent<RectTransform>()->screenRect() : UiRect{};
    }
    static glm::ivec4 pixel(const ImageData& img, glm::vec2 p) {
        const int x = std::clamp(int(p.x), 0, img.width - 1);
        const int y = std::clamp(int(p.y), 0, img.height - 1);
        const size_t i = (size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4;
        return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    }
    // How many pixels of the rectangle pass the test.
    template <class Test>
    static int count(const ImageData& img, const UiRect& r, Test test) {
        int n = 0;
        for (int y = int(r.min.y); y < int(r.max.y); ++y)
            for (int x = int(r.min.x); x < int(r.max.x); ++x)
                if (test(pixel(img, {x, y}))) ++n;
        return n;
    }

    static constexpr glm::vec4 kSky{0.55f, 0.78f, 0.95f, 1};
    std::unique_ptr<Engine> engine_;
    GlRenderBackend* backend_ = nullptr;
    GameObject* screen_ = nullptr;
};

TEST_F(GlLook, SampleScreenHasRoundedShadowedShapesIconsAndGreyedDisabledButton) {
    const ImageData img = frame();
    ASSERT_EQ(img.width, 540);

    // The panel's corner is rounded off: its corner pixel shows what lies behind, its body
    // is the panel's warm white.
    const UiRect panel = rectOf("Panel");
    const glm::ivec4 body = pixel(img, {panel.min.x + 30, panel.center().y + 20});
    const glm::ivec4 corner = pixel(img, panel.min + 3.0f);
    EXPECT_GT(luminance(body), 235);
    EXPECT_LT(luminance(corner), luminance(body) - 80);

    // Its soft shadow darkens the backdrop just under the panel, and fades with distance.
    const glm::vec2 under{panel.center().x, panel.min.y - 6};
    const glm::vec2 far{panel.center().x, panel.min.y - 60};
    const glm::vec2 open{8, panel.min.y - 60};
    EXPECT_LT(luminance(pixel(img, under)), luminance(pixel(img, far)) - 15);
    EXPECT_NEAR(luminance(pixel(img, far)), luminance(pixel(img, open)), 3);

    // The home button is an orange disc with a white house glyph in it; outside the disc's
    // rounded edge (at its bounding corner) the panel shows.
    const UiRect home = rectOf("Panel/Home");
    const UiRect homeIcon = rectOf("Panel/Home/Icon");
    const auto white = [](glm::ivec4 c) { return c.r > 235 && c.g > 235 && c.b > 235; };
    const int iconArea = int(homeIcon.width() * homeIcon.height());
    EXPECT_GT(count(img, homeIcon, white), iconArea / 8);
    EXPECT_LT(count(img, homeIcon, white), iconArea * 3 / 4);
    const glm::ivec4 disc = pixel(img, {home.center().x, home.min.y + 8});
    EXPECT_GT(disc.r, 200);
    EXPECT_LT(disc.b, 120);
    EXPECT_GT(luminance(pixel(img, home.min + 2.0f)), 230);

    // The resume pill is green; the disabled skip pill is drawn in greys, icon included.
    const UiRect resume = rectOf("Panel/Resume");
    const glm::ivec4 green = pixel(
        img, {resume.max.x - resume.height() * 0.6f, resume.center().y + resume.height() * 0.2f});
    EXPECT_GT(green.g, green.r + 60);
    const UiRect skip = rectOf("Panel/Skip");
    const glm::ivec4 grey =
        pixel(img, {skip.max.x - skip.height() * 0.6f, skip.center().y + skip.height() * 0.2f});
    EXPECT_LT(spread(grey), 12) << grey.r << " " << grey.g << " " << grey.b;
    EXPECT_GT(luminance(grey), 90);
    EXPECT_EQ(count(img, rectOf("Panel/Skip/Icon"), [](glm::ivec4 c) { return spread(c) > 24; }),
              0);

    // The title's letters are white with a dark red outline around them.
    const UiRect title = rectOf("Title/Text");
    EXPECT_GT(count(img, title, white), 300);
    EXPECT_GT(count(img, title,
                    [](glm::ivec4 c) { return c.r > 120 && c.r < 200 && c.g < 70 && c.b < 80; }),
              100);

    // The loading bar's fill covers about 65% of its track with a rounded end.
    const UiRect bar = rectOf("Loading/Bar");
    const float y = bar.center().y;
    const auto isGreen = [](glm::ivec4 c) { return c.g > c.r + 50 && c.g > c.b + 20; };
    EXPECT_TRUE(isGreen(pixel(img, {bar.min.x + bar.width() * 0.5f, y})));
    EXPECT_FALSE(isGreen(pixel(img, {bar.min.x + bar.width() * 0.75f, y})));
}

}  // namespace

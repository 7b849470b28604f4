// The rewind shader drawn by the OpenGL renderer: it compiles, and its properties do to the
// picture what their names say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_scene.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/image_effect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/screenshot.h"

namespace {

// A white upright bar on dark grey, the whole picture seen through the rewind shader with its
// noise, bands and tape colours turned down (_Intensity 0), so that single properties show.
class RewindShaderTest : public GlFixture {
  protected:
    void SetUp() override {
        engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        open({270, 480});
        engine::GameObject& cam = scene().createObject("Main Camera");
        cam.transform().setPosition({0, 0, -10});
        auto& camera = cam.addComponent<engine::Camera>();
        camera.orthographicSize = 4;
        camera.backgroundColor = {0.3f, 0.3f, 0.3f, 1};
        engine::GameObject& bar = scene().createObject("Bar");
        bar.transform().setLocalScale({1, 3, 1});
        auto& r = bar.addComponent<engine::MeshRenderer>();
        r.setMesh(engine::primitiveMesh("box"));
        r.setSharedMaterial(engine::Material::create("Unlit/Color"));
        r.setColor({1, 1, 1, 1});
        auto& fx = cam.addComponent<engine::MaterialEffect>();
        fx.material = engine::Material::create("Custom/RewindEffect");
        ASSERT_TRUE(fx.material);
        material = fx.material.get();
        material->setTexture("_SecondaryTex",
                             engine::Resources::load<engine::Texture2D>("Textures/TVnoise"));
        material->setFloat("_Intensity", 0);
        material->setFloat("_OffsetColor", 0);
        material->setFloat("_OffsetDistortion", 480);
    }
    void TearDown() override {
        engine::setLogSink({});
        GlFixture::TearDown();
    }
    // Columns where the channel is bright along the middle row.
    std::vector<int> litColumns(const engine::ImageData& img, int channel) const {
        std::vector<int> xs;
        for (int x = 0; x < img.width; ++x)
            if (pixel(img, x, img.height / 2)[channel] > 128) xs.push_back(x);
        return xs;
    }
    // Rows where the middle column is bright.
    std::vector<int> litRows(const engine::ImageData& img) const {
        std::vector<int> ys;
        for (int y = 0; y < img.height; ++y)
            if (pixel(img, img.width / 2, y).g > 128) ys.push_back(y);
        return ys;
    }

    engine::Material* material = nullptr;
    std::vector<std::string> errors;
};

TEST_F(RewindShaderTest, TheColourOffsetFringesTheLeftEdgeRedAndTheRightEdgeBlue) {
    const engine::ImageData steady = frame();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::vector<int> bar = litColumns(steady, 1);
    ASSERT_GT(bar.size(), 20u) << "the bar shows";
    const int y = steady.height / 2, left = bar.front() - 6, right = bar.back() + 6;
    const auto redOverBlue = [&](const engine::ImageData& img, int x) {
        return pixel(img, x, y).r - pixel(img, x, y).b;
    };
    EXPECT_NEAR(redOverBlue(steady, left), 0, 8) << "no offset, no fringe";
    EXPECT_NEAR(redOverBlue(steady, right), 0, 8);

    material->setFloat("_OffsetColor", 0.05f);  // 13.5 pixels of 270
    const engine::ImageData fringed = frame();
    EXPECT_GT(redOverBlue(fringed, left), 35) << "red runs out to the left";
    EXPECT_LT(redOverBlue(fringed, right), -35) << "blue runs out to the right";
    EXPECT_NEAR(litColumns(fringed, 1).front(), bar.front(), 1.5) << "the bar stays put";
}

TEST_F(RewindShaderTest, TheVerticalOffsetRollsThePictureWithADarkSeam) {
    const std::vector<int> steady = litRows(frame());
    ASSERT_GT(steady.size(), 50u);
    material->setFloat("_OffsetPosY", 0.25f);  // 120 rows of 480
    const engine::ImageData rolled = frame();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const std::vector<int> moved = litRows(rolled);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.front() - steady.front(), -120, 4) << "the picture moves down";
    EXPECT_NEAR(moved.size(), steady.size(), 8.0);
    // A dark seam where the picture wraps (a quarter below the top); grey elsewhere.
    EXPECT_LT(pixel(rolled, 40, 361).g, 20);
    EXPECT_GT(pixel(rolled, 40, 300).g, 60);
    EXPECT_GT(pixel(rolled, 40, 420).g, 60);
}

}  // namespace

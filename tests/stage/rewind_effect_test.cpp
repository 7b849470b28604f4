// The rewind's screen effect on a camera, rendered headless: its material and the random
// changes it makes to it on every rendered frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "stage/rewind_effect.h"

namespace {

// Each test gets a new engine with a null backend, so the effect's work is read back from its
// material and from the blits recorded for the last frame. camera and fx are plain pointers into
// the engine's scene.
class RewindEffectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
        // A fixed seed makes the random draws repeat from run to run; the counts taken over many
        // frames below rely on that.
        engine::Random::seed(7);
        eng.addModule(std::make_unique<engine::RenderModule>(
            std::make_unique<engine::NullRenderBackend>(glm::ivec2(540, 960))));
        camera = &eng.scene().createObject("Main Camera");
        camera->addComponent<engine::Camera>();
    }
    rewindEffect& addEffect() {
        fx = &camera->addComponent<rewindEffect>();
        return *fx;
    }
    // -99 stands for a property the material does not have. It lies far outside the ranges tested
    // here, so a missing value is not mistaken for a real one.
    float get(const char* name) const { return fx->_material->getFloat(name, -99); }
    void set(const char* name, float v) { fx->_material->setFloat(name, v); }
    bool drawnThroughEffect() const {
        for (const auto& b : engine::NullRenderBackend::current()->lastFrame().blits)
            if (b.shader == "Custom/RewindEffect") return true;
        return false;
    }

    engine::Engine eng;
    engine::GameObject* camera = nullptr;
    rewindEffect* fx = nullptr;
};

// No frame is rendered here, so these are the values before any random change; the two noise
// offsets are still absent.
TEST_F(RewindEffectTest, ItsOwnMaterialStartsWithTheTapeSettings) {
    addEffect();
    ASSERT_TRUE(fx->_material);
    EXPECT_EQ(fx->_material->shader().name, "Custom/RewindEffect");
    const auto noise = engine::Resources::load<engine::Texture2D>("Textures/TVnoise");
    ASSERT_TRUE(noise) << "the tape noise ships as a texture";
    EXPECT_EQ(fx->_material->getTexture("_SecondaryTex"), noise);
    EXPECT_EQ(get("_OffsetPosY"), 0.0f);
    EXPECT_EQ(get("_OffsetColor"), 0.01f);
    EXPECT_EQ(get("_OffsetDistortion"), 480.0f);
    EXPECT_EQ(get("_Intensity"), 0.64f);
    EXPECT_FALSE(fx->_material->has("_OffsetNoiseX"));
    EXPECT_FALSE(fx->_material->has("_OffsetNoiseY"));
}

TEST_F(RewindEffectTest, AMaterialGivenInATemplateIsUsedUnchanged) {
    const engine::Template t{"Test", nlohmann::json::parse(R"({"name": "Cam", "components": [
        {"type": "Camera"},
        {"type": "rewindEffect", "_material": {"shader": "Unlit/Color", "properties": {"_Intensity": 0.2}}}]})")};
    engine::GameObject* cam = engine::instantiate(t);
    ASSERT_TRUE(cam);
    fx = cam->getComponent<rewindEffect>();
    ASSERT_TRUE(fx && fx->_material);
    EXPECT_EQ(fx->_material->shader().name, "Unlit/Color");
    EXPECT_EQ(get("_Intensity"), 0.2f);
    EXPECT_FALSE(fx->_material->has("_OffsetColor"));
    EXPECT_FALSE(fx->_material->has("_SecondaryTex"));
}

// Frame after frame, each property moves only as its rule allows; the rare draws happen.
TEST_F(RewindEffectTest, EveryRenderedFrameShakesThePropertiesByTheirRules) {
    addEffect();
    // The colour fringe first fades by 0.001 a frame down to 0.003.
    for (int k = 1; get("_OffsetColor") > 0.0031f; ++k) {
        // Seven steps lead from 0.01 to 0.003, and the limit also ends the loop if the fade
        // stalls. The 0.0031 in the loop condition leaves room for rounding in the repeated
        // subtraction.
        ASSERT_LE(k, 7);
        eng.frame();
        EXPECT_NEAR(get("_OffsetColor"), 0.01f - 0.001f * float(k), 1e-5f);
    }
    int rolls = 0, flares = 0, bentFrames = 0;
    const int frames = 3000;
    for (int f = 0; f < frames; ++f) {
        const float y = get("_OffsetPosY"), c = get("_OffsetColor"), ny = get("_OffsetNoiseY");
        eng.frame();
        SCOPED_TRACE(f);
        const float nx = get("_OffsetNoiseX");
        EXPECT_TRUE(nx >= 0 && nx <= 0.6f) << nx;
        // A vertical noise offset not yet written counts as 0, so its first step is held to the
        // same 0.03 limit as later ones.
        EXPECT_LE(std::abs(get("_OffsetNoiseY") - (ny == -99 ? 0 : ny)), 0.03f + 1e-6f);

        const float y2 = get("_OffsetPosY");
        // Off centre, the offset may neither grow nor change sign: from 0.4 to 0.3 passes, to 0.5
        // or -0.1 fails. A new roll is counted only when it starts from exactly zero.
        if (y > 0) {
            EXPECT_TRUE(y2 >= 0 && y2 <= y) << y << " -> " << y2;
        } else if (y < 0) {
            EXPECT_TRUE(y2 <= 0 && y2 >= y) << y << " -> " << y2;
        } else if (y2 != 0) {
            ++rolls;
            EXPECT_TRUE(y2 >= -0.5f && y2 <= 0.5f) << y2;
        }

        const float c2 = get("_OffsetColor");
        // Above 0.003 the fringe must lose 0.001 every frame, so a flare to 0.1 needs about 97
        // frames to fade before the next one may come.
        if (c > 0.003f) {
            EXPECT_FLOAT_EQ(c2, c - 0.001f);
        } else if (c2 != c) {
            ++flares;
            EXPECT_TRUE(c2 >= 0.003f && c2 <= 0.1f) << c2;
        }

        const float d = get("_OffsetDistortion");
        if (d != 480) {
            ++bentFrames;
            EXPECT_TRUE(d >= 1 && d <= 480) << d;
        }
    }
    EXPECT_GE(rolls, 1) << "now and then the picture rolls";
    EXPECT_GE(flares, 1) << "now and then the fringe flares up";
    // 3000 frames give an expected 200 with 100 allowed either way, so counts from 100 to 300
    // pass.
    EXPECT_NEAR(bentFrames, frames / 15, frames / 30) << "about one frame in fifteen is bent";
    EXPECT_TRUE(drawnThroughEffect());
}

TEST_F(RewindEffectTest, ARolledPictureSettlesBackWithoutCrossingTheMiddle) {
    addEffect();
    for (float start : {0.4f, -0.4f}) {
        SCOPED_TRACE(start);
        set("_OffsetPosY", start);
        eng.frame();
        const float next = get("_OffsetPosY");
        EXPECT_LE(std::abs(next), 0.4f);
        for (int f = 0; f < 60; ++f) {
            const float y = get("_OffsetPosY");
            // The product is negative only when the offset and its start have opposite signs: with
            // start -0.4, a y of -0.1 gives 0.04 and passes, while 0.1 gives -0.04 and fails.
            EXPECT_GE(y * start, 0.0f) << "frame " << f << ": " << y;
            eng.frame();
        }
        EXPECT_LT(std::abs(get("_OffsetPosY")), 0.01f) << "settled";
    }
}

TEST_F(RewindEffectTest, SwitchedOffItLeavesThePictureAndItsMaterialAlone) {
    addEffect();
    fx->setEnabled(false);
    // Twenty frames are more than the seven the fringe needs to fade to 0.003, so a value still at
    // 0.01 shows that no update ran.
    eng.runFrames(20);
    EXPECT_FALSE(drawnThroughEffect());
    EXPECT_FALSE(fx->_material->has("_OffsetNoiseX"));
    EXPECT_EQ(get("_OffsetColor"), 0.01f);
    fx->setEnabled(true);
    eng.frame();
    EXPECT_TRUE(drawnThroughEffect());
    EXPECT_TRUE(fx->_material->has("_OffsetNoiseX"));
}

}  // namespace

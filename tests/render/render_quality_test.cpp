#include <gtest/gtest.h>

#include "platform/render/render_quality.h"

using namespace engine;

namespace {

TEST(RenderQualityTest, SoftwareRasterisersAreKnownByName) {
    const std::pair<const char*, bool> table[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},
    };
    for (const auto& [name, software] : table)
        EXPECT_EQ(isSoftwareRenderer(name), software) << name;
}

TEST(RenderQualityTest, TiersGetLighterAndShadowsFollowTheScreen) {
    const glm::ivec2 portrait{540, 960};
    const QualityTier top = qualityTier(0, portrait);
    EXPECT_EQ(top.samples, 4);
    EXPECT_FALSE(top.postAA);
    EXPECT_EQ(top.shadowMapSize, 2048);
    EXPECT_FALSE(top.lightShading);
    EXPECT_EQ(top.outlinePixels, 0.0f);  // round meshes at full detail in the picture
    const QualityTier light = qualityTier(1, portrait);
    EXPECT_EQ(light.samples, 1);
    EXPECT_TRUE(light.postAA);
    EXPECT_EQ(light.shadowMapSize, 1024);  // the screen's longer side, to a power of two
    EXPECT_EQ(light.pictureScale, 1.0f);
    const QualityTier lighter = qualityTier(2, portrait);
    EXPECT_EQ(lighter.shadowMapSize, 512);
    EXPECT_TRUE(lighter.lightShading);
    EXPECT_FALSE(light.hardShadows);
    EXPECT_TRUE(lighter.hardShadows);
    EXPECT_GT(lighter.outlinePixels, light.outlinePixels);
    const QualityTier lightest = qualityTier(3, portrait);
    EXPECT_EQ(lightest.pictureScale, 0.6f);  // 324 x 576
    EXPECT_EQ(lightest.shadowMapSize, 512);  // half of 576 to a power of two
    EXPECT_GT(lightest.outlinePixels, lighter.outlinePixels);
    EXPECT_EQ(qualityTier(1, {1080, 2340}).shadowMapSize, 2048);  // never more than the top
    EXPECT_EQ(qualityTier(2, {90, 160}).shadowMapSize, 512);      // never less than 512
    EXPECT_EQ(qualityTier(7, portrait).pictureScale, lightest.pictureScale);
}

// A governor fed `late` frames over budget out of every window of frames.
int tierAfter(QualityGovernor& g, int windows, int late, int asked = 0) {
    for (int w = 0; w < windows; ++w)
        for (int i = 0; i < QualityGovernor::kWindow; ++i)
            g.recordFrame(i < late ? 40.0f : 10.0f, 33.3f);
    return g.tier(asked);
}

TEST(RenderQualityTest, GovernorStartsFromTheRendererAndOnlyStepsDown) {
    EXPECT_EQ(QualityGovernor(false).tier(0), 0);
    EXPECT_EQ(QualityGovernor(false).tier(1), 1);             // the game's own level is a floor
    EXPECT_EQ(QualityGovernor(true).tier(0), kSoftwareTier);  // a software rasteriser: light

    QualityGovernor g(false);
    // The warm-up frames (shader compiles) count for nothing, however slow.
    for (int i = 0; i < QualityGovernor::kWarmUp; ++i) g.recordFrame(500.0f, 33.3f);
    EXPECT_EQ(g.tier(0), 0);
    // A few late frames in a window are tolerated.
    EXPECT_EQ(tierAfter(g, 5, QualityGovernor::kTolerated), 0);
    // More than that: one tier down per window, to the lightest.
    EXPECT_EQ(tierAfter(g, 1, 30), 1);
    EXPECT_EQ(tierAfter(g, 1, 30), 2);
    EXPECT_EQ(tierAfter(g, 1, 30), 3);
    EXPECT_EQ(tierAfter(g, 3, 60), 3);
    // Fast frames afterwards never bring the slow tier back: no oscillation.
    EXPECT_EQ(tierAfter(g, 20, 0), 3);
    EXPECT_EQ(g.stepsDown(), 3);
}

TEST(RenderQualityTest, NoBudgetMeansNoJudgement) {
    QualityGovernor g(false);
    for (int i = 0; i < 1000; ++i) g.recordFrame(100.0f, 0.0f);
    EXPECT_EQ(g.tier(0), 0);
}

}  // namespace

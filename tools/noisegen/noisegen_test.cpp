#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "tv_noise.h"

namespace noisegen {
namespace {

// The largest step between neighbouring pixels of a channel inside the picture, and the
// largest one across the wrap from the last column (row) to the first.
struct Steps {
    int inside = 0;
    int acrossWrap = 0;
};
Steps stepsOf(const Image& im, int channel) {
    Steps s;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            const int here = im.at(x, y, channel);
            const int right = im.at((x + 1) % im.width, y, channel);
            const int below = im.at(x, (y + 1) % im.height, channel);
            const int step = std::max(std::abs(right - here), std::abs(below - here));
            int& slot = (x + 1 == im.width || y + 1 == im.height) ? s.acrossWrap : s.inside;
            slot = std::max(slot, step);
        }
    return s;
}

double meanOf(const Image& im, int channel) {
    double sum = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) sum += im.at(x, y, channel);
    return sum / (im.width * im.height);
}

TEST(NoisegenTest, TheTextureIsTheSameOnEveryRun) {
    const Image a = tvNoise(), b = tvNoise();
    EXPECT_EQ(a.width, 256);
    EXPECT_EQ(a.height, 256);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST(NoisegenTest, EachChannelHoldsItsKindOfNoise) {
    const Image im = tvNoise();
    // Static: grey on average, with the full spread of a grain.
    EXPECT_NEAR(meanOf(im, 0), 127.5, 10.0);
    int darkest = 255, brightest = 0;
    for (size_t i = 0; i < im.rgba.size(); i += 4) {
        darkest = std::min<int>(darkest, im.rgba[i]);
        brightest = std::max<int>(brightest, im.rgba[i]);
    }
    EXPECT_LT(darkest, 20);
    EXPECT_GT(brightest, 235);

    // Dropouts: a black ground with a few bright dashes; each dash lies along one row.
    int lit = 0, litWithLitNeighbourInRow = 0;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) {
            if (im.at(x, y, 1) < 64) continue;
            ++lit;
            if (im.at((x + 1) % im.width, y, 1) >= 64 ||
                im.at((x + im.width - 1) % im.width, y, 1) >= 64)
                ++litWithLitNeighbourInRow;
        }
    const double coverage = double(lit) / (im.width * im.height);
    EXPECT_GT(coverage, 0.02);
    EXPECT_LT(coverage, 0.3);
    EXPECT_GT(litWithLitNeighbourInRow, lit * 9 / 10) << "dashes, not specks";

    // Clouds: soft, no pixel-to-pixel jumps.
    EXPECT_LE(stepsOf(im, 2).inside, 12);
    for (size_t i = 3; i < im.rgba.size(); i += 4) ASSERT_EQ(im.rgba[i], 255);
}

TEST(NoisegenTest, TheCloudsTileWithoutASeam) {
    // The effect repeats the texture: the wrap must be no rougher than the inside.
    const Steps clouds = stepsOf(tvNoise(), 2);
    EXPECT_LE(clouds.acrossWrap, clouds.inside + 1);
}

TEST(NoisegenTest, TheShippedTextureIsTheGeneratorsOutput) {
    const auto file =
        std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources/Textures/TVnoise.png";
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 4),
                                                     stbi_image_free);
    ASSERT_TRUE(pixels) << file << " is missing: run noisegen content/resources/Textures";
    const Image expected = tvNoise();
    ASSERT_EQ(w, expected.width);
    ASSERT_EQ(h, expected.height);
    EXPECT_TRUE(std::equal(expected.rgba.begin(), expected.rgba.end(), pixels.get()))
        << "stale: run noisegen content/resources/Textures";
}

}  // namespace
}  // namespace noisegen

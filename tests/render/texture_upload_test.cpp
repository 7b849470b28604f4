/*
 * Runs halveRgba8, which shrinks an RGBA image to its next smaller level, over small grey images
 * and one whose channels differ.
 */
#include "platform/render/gl/texture_upload.h"

#include <gtest/gtest.h>

using engine::gl::halveRgba8;

namespace {

std::vector<uint8_t> grey(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (const int v : values) out.insert(out.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    return out;
}

TEST(TextureUpload, EachLevelIsTheRoundedMeanOfTheTexelsAbove) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint8_t> in, out;
    };
    // The first mean is 765 / 4 = 191.25, giving 191; the second is 2 / 4 = 0.5, giving 1.
    const Case cases[] = {
        {"2 x 2 to one", 2, 2, grey({0, 255, 255, 255}), grey({191})},
        {"rounds half up", 2, 2, grey({0, 0, 0, 2}), grey({1})},
        {"4 x 2 keeps columns apart", 4, 2, grey({0, 0, 100, 100, 0, 0, 200, 200}), grey({0, 150})},
        {"an odd width leaves its last column out", 3, 2, grey({10, 10, 90, 10, 10, 90}),
         grey({10})},
        {"a column halves down its length", 1, 4, grey({0, 40, 80, 120}), grey({20, 100})},
        {"one texel stays one", 1, 1, grey({77}), grey({77})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(halveRgba8(c.in, c.width, c.height), c.out);
    }
}

TEST(TextureUpload, ChannelsAreFilteredApart) {
    // Each channel is 255 in two of the four texels, so its mean is 510 / 4 = 127.5, rounded to
    // 128. Both texels carrying red have alpha 0, so weighting colour by alpha would fail here.
    const std::vector<uint8_t> in = {255, 0, 0,   0,   0,   255, 0,   255,
                                     0,   0, 255, 255, 255, 255, 255, 0};
    EXPECT_EQ(halveRgba8(in, 2, 2), (std::vector<uint8_t>{128, 128, 128, 128}));
}

}  // namespace

// The fonts behind the widgets: faces found through fontconfig by family and weight, the
// icon font's glyphs, and the outline and shadow shapes grown from a glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/distance_field.h"
#include "platform/render/font.h"
#include "platform/widgets/icon_names.h"

using namespace engine;

namespace {

std::string fileName(const Font& f) {
    return f.path().substr(f.path().rfind('/') + 1);
}

TEST(Fonts, FacesResolveByFamilyAndNearestWeight) {
    struct Case {
        FontFace face;
        const char* file;
    };
    const Case cases[] = {
        {{"", FontWeight::Bold}, "Quicksand-Bold.ttf"},
        {{"Quicksand", FontWeight::Regular}, "Quicksand-Regular.ttf"},
        {{"Quicksand", FontWeight::Medium}, "Quicksand-Medium.ttf"},
        {{"quicksand", FontWeight::Light}, "Quicksand-Light.ttf"},
        {{"Quicksand", FontWeight::SemiBold}, "Quicksand-Bold.ttf"},  // nearest: 600 -> 700
        {{"DejaVu Sans", FontWeight::Bold}, "DejaVuSans-Bold.ttf"},
        {{"DejaVu Sans", FontWeight::Regular}, "DejaVuSans.ttf"},  // not Mono, not Condensed
        {{std::string(kIconFontFamily), FontWeight::Regular}, "MaterialIcons-Regular.ttf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileName(Font::face(c.face)), c.file)
            << c.face.family << " " << int(c.face.weight);
    EXPECT_EQ(&Font::face({"Quicksand", FontWeight::Bold}), &Font::ui()) << "one font per file";
}

TEST(Fonts, AMissingFamilyFallsBackToTheUiFamilyOnce) {
    std::vector<std::string> warnings;
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    const Font& f = Font::face({"No Such Family", FontWeight::Bold});
    Font::face({"No Such Family", FontWeight::Bold});
    setLogSink({});
    EXPECT_EQ(&f, &Font::ui());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'No Such Family Bold'"), std::string::npos) << warnings[0];
}

TEST(Fonts, IconNamesMapToGlyphsOfTheIconFont) {
    const Font& icons = Font::face({std::string(kIconFontFamily), FontWeight::Regular});
    for (const char* name :
         {"volume_up", "volume_off", "vibration", "mobile_off", "shopping_cart", "store", "pause",
          "play_arrow", "home", "replay", "fast_rewind", "skip_next", "diamond"}) {
        const auto cp = iconCodepoint(name);
        ASSERT_TRUE(cp) << name;
        EXPECT_TRUE(icons.hasGlyph(*cp)) << name;
        const Font::Glyph g = icons.rasterize(*cp, 48);
        EXPECT_GT(g.width, 20) << name;
    }
    EXPECT_EQ(iconCodepoint("pause"), 0xe034u);
    EXPECT_FALSE(iconCodepoint("Pause"));
    EXPECT_EQ(utf8Of(0xe034), "\xee\x80\xb4");
    EXPECT_EQ(utf8Of('A'), "A");
}

TEST(Fonts, DistanceFieldOfASquareIsExact) {
    // A 4 x 4 square in the middle of a 12 x 12 bitmap, with half-covered edge pixels on the
    // left: the edge lies in the middle of that column.
    const int w = 12, h = 12;
    std::vector<uint8_t> cover(size_t(w * h), 0);
    for (int y = 4; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) cover[size_t(y * w + x)] = 255;
        cover[size_t(y * w + 3)] = 128;
    }
    const std::vector<float> d = signedDistance(cover, w, h);
    const auto at = [&](int x, int y) { return d[size_t(y * w + x)]; };
    EXPECT_NEAR(at(10, 5), 2.5f, 0.01f);  // three pixels right of the last inside column
    EXPECT_NEAR(at(5, 1), 2.5f, 0.01f);   // above
    EXPECT_NEAR(at(1, 5), 2.0f, 0.01f);   // left, two from the half-covered column's middle
    EXPECT_NEAR(at(6, 5), -1.5f, 0.01f);  // inside
    EXPECT_NEAR(at(10, 10), std::sqrt(2.5f * 2.5f * 2), 0.25f);  // off the corner
}

TEST(Fonts, HaloGrowsTheGlyphByItsWidth) {
    const Font& f = Font::ui();
    const Font::Glyph glyph = f.rasterize('I', 40);
    const Font::Glyph halo = f.rasterizeHalo('I', 40, 3, 0);
    ASSERT_GT(glyph.width, 0);
    // The same glyph, 3 pixels wider on each side (plus the padding), aligned to the pen.
    const auto coveredColumns = [](const Font::Glyph& g) {
        int n = 0;
        for (int x = 0; x < g.width; ++x) {
            int best = 0;
            for (int y = 0; y < g.height; ++y)
                best = std::max(best, int(g.alpha[size_t(y * g.width + x)]));
            if (best > 127) ++n;
        }
        return n;
    };
    EXPECT_NEAR(coveredColumns(halo), coveredColumns(glyph) + 6, 1);
    EXPECT_EQ(halo.x0 + (halo.width - glyph.width) / 2, glyph.x0);
    // A soft halo fades over its softness: full inside the stem, nothing at the bitmap's
    // corner, part-covered pixels between.
    const Font::Glyph soft = f.rasterizeHalo('I', 40, 0, 4);
    EXPECT_GT(soft.alpha[size_t((soft.height / 2) * soft.width + soft.width / 2)], 200);
    EXPECT_EQ(soft.alpha[0], 0);
    int fading = 0;
    for (uint8_t a : soft.alpha) fading += a > 40 && a < 215;
    EXPECT_GT(fading, soft.height * 4);
    EXPECT_EQ(f.rasterizeHalo(' ', 40, 3, 0).width, 0) << "a space has no halo";
}

}  // namespace

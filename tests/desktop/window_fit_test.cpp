#include <gtest/gtest.h>

#include "platform/render/window.h"

namespace {

struct Fit {
    glm::ivec2 drawable;
    glm::ivec4 screen;  // x, y, width, height from the bottom-left corner
};

// Portrait phones fill the window; wider windows get bars left and right, windows narrower
// than 9 x 21 bars above and below, so that the play field is never cut at the sides.
TEST(WindowFit, ThePlayFieldIsNeverCropped) {
    const Fit fits[] = {
        {{540, 960}, {0, 0, 540, 960}},      // the reference shape
        {{1080, 2340}, {0, 0, 1080, 2340}},  // a tall phone, within the range
        {{450, 1050}, {0, 0, 450, 1050}},    // exactly the narrowest shape
        {{1200, 800}, {375, 0, 450, 800}},   // landscape: pillarboxed
        {{400, 1400}, {0, 233, 400, 933}},   // narrower: letterboxed
        {{180, 2000}, {0, 790, 180, 420}},
        {{0, 0}, {0, 0, 1, 1}},  // a minimised window still gives a screen
    };
    for (const Fit& f : fits)
        EXPECT_EQ(engine::portraitRect(f.drawable), f.screen)
            << f.drawable.x << " x " << f.drawable.y;
}

}  // namespace

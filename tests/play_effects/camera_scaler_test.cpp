/*
 * Checks how a CameraScaler fits an orthographic camera to the screen's shape. fit() sets the
 * screen size before the one frame in which the scaler does its work, and the tests then compare
 * the view size, the height and the log with worked values. One test covers several screens, the
 * other shows that the fit is not repeated.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "play/camera_scaler.h"

using namespace engine;

namespace {

class CameraScalerTest : public EffectsTest {
  protected:
    // A camera of orthographic size 10 at (3, 20, -7), fitted at its first run.
    Camera& fit(glm::ivec2 screen) {
        screenSize() = screen;
        GameObject& go = eng.scene().createObject("Main Camera");
        go.transform().setPosition({3, 20, -7});
        auto& cam = go.addComponent<Camera>();
        cam.orthographicSize = 10;
        go.addComponent<CameraScaler>();
        frames(1);
        return cam;
    }
};

struct FitCase {
    glm::ivec2 screen;
    float d;
    float size;  // from 10
    float y;     // from 20
    const char* log;
};

TEST_F(CameraScalerTest, ViewAndHeightGrowByTheAspectDifference) {
    // The reference is 960 / 600 = 1.6 and d is the distance from it, whatever the sign. For 1080
    // x 2340 that is 2.16667 - 1.6 = 0.56667, and size and height both grow by the factor 1 + d:
    // 10 becomes 15.6667, 20 becomes 31.3333.
    const FitCase cases[] = {
        {{1080, 2340}, 0.56667f, 15.6667f, 31.3333f, "1.6 -- 2.16667"},
        {{1536, 2048}, 0.26667f, 12.6667f, 25.3333f, "1.6 -- 1.33333"},
        {{600, 960}, 0.0f, 10.0f, 20.0f, "1.6 -- 1.6"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + " x " + std::to_string(c.screen.y));
        // Without this a line logged for an earlier case could satisfy the check below.
        logLines.clear();
        Camera& cam = fit(c.screen);
        EXPECT_NEAR(cam.gameObject().getComponent<CameraScaler>()->AspectDifference(c.screen), c.d,
                    1e-4f);
        EXPECT_NEAR(cam.orthographicSize, c.size, 1e-3f);
        const glm::vec3 p = cam.transform().position();
        EXPECT_NEAR(p.y, c.y, 1e-3f);
        EXPECT_FLOAT_EQ(p.x, 3.0f);
        EXPECT_FLOAT_EQ(p.z, -7.0f);
        EXPECT_TRUE(logged(c.log));
        eng.scene().destroy(cam.gameObject());
        frames(1);
    }
}

TEST_F(CameraScalerTest, FitsOnceAndKeepsToItsDefaults) {
    Camera& cam = fit({1080, 2340});
    const auto* scaler = cam.gameObject().getComponent<CameraScaler>();
    EXPECT_EQ(scaler->widthDefault, 600);
    EXPECT_EQ(scaler->heightDefault, 960);
    EXPECT_EQ(scaler->camera.get(), &cam);
    // A wider screen than the reference widens the view too; later changes are not followed.
    screenSize() = {1200, 960};
    frames(5);
    EXPECT_NEAR(cam.orthographicSize, 15.6667f, 1e-3f);
    // 960 / 1200 = 0.8 lies 0.8 below 1.6, yet the size above is still the one from 0.56667.
    EXPECT_NEAR(scaler->AspectDifference({1200, 960}), 0.8f, 1e-5f);
}

}  // namespace

/*
 * Checks the camera's conversions between screen pixels and world points, its rays, and how
 * cameras are chosen and ordered. A table of views with hand-derived answers runs through both
 * directions, each row in a new engine with one camera. The second test keeps two cameras in one
 * scene and changes tag, enabled state, projection and depth in turn, so its steps depend on their
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"

using namespace engine;

namespace {

// Compares axis by axis with non-fatal checks, so one failure still shows the other components.
// eps is absolute, in whatever unit the caller compares.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct ScreenCase {
    const char* what;
    glm::ivec2 screen;
    bool orthographic;
    // Orthographic: half the view's height in world units. Perspective: the full vertical angle in
    // degrees.
    float sizeOrFov;
    glm::vec3 position;
    glm::vec3 euler;
    glm::vec3 pixel;  // x, y from the bottom-left corner; distance in front
    glm::vec3 world;
};

float deg(float d) {
    return glm::radians(d);
}

TEST(CameraTest, ScreenToWorldMatchesClosedForms) {
    // Pitched down by this angle, the camera looks along (0, -s, c) and its up is (0, c, s). The
    // top edge at size 10 is therefore 10 * (0, c, s) from the position.
    const float s = std::sin(deg(31.817f)), c = std::cos(deg(31.817f));
    // Half of the 60 degree view. Depth runs along the view axis, so at 10 ahead the half height
    // is 5.77 and the half width 5.77 * 0.5625 = 3.25.
    const float t30 = std::tan(deg(30));
    const ScreenCase cases[] = {
        {"ortho centre", {540, 960}, true, 5, {0, 0, 0}, {0, 0, 0}, {270, 480, 0}, {0, 0, 0}},
        {"ortho top right",
         {540, 960},
         true,
         5,
         {0, 0, 0},
         {0, 0, 0},
         {540, 960, 0},
         {2.8125f, 5, 0}},
        {"ortho bottom left, 3 ahead",
         {540, 960},
         true,
         5,
         {1, 2, 3},
         {0, 0, 0},
         {0, 0, 3},
         {1 - 2.8125f, -3, 6}},
        // The play view: pitched 31.817 degrees down; the top edge lies up-and-forward.
        {"pitched centre",
         {540, 960},
         true,
         10,
         {0, 20, -20},
         {31.817f, 0, 0},
         {270, 480, 10},
         {0, 20 - 10 * s, -20 + 10 * c}},
        {"pitched top",
         {540, 960},
         true,
         10,
         {0, 20, -20},
         {31.817f, 0, 0},
         {270, 960, 0},
         {0, 20 + 10 * c, -20 + 10 * s}},
        {"looking back",
         {540, 960},
         true,
         3,
         {0, 2, 8.2f},
         {0, 180, 0},
         {540, 480, 0},
         {-3 * 0.5625f, 2, 8.2f}},
        {"perspective right edge",
         {540, 960},
         false,
         60,
         {0, 0, 0},
         {0, 0, 0},
         {540, 480, 10},
         {10 * t30 * 0.5625f, 0, 10}},
        {"perspective top edge",
         {540, 960},
         false,
         60,
         {0, 0, 0},
         {0, 0, 0},
         {270, 960, 4},
         {0, 4 * t30, 4}},
        {"odd size centre",
         {541, 963},
         true,
         5,
         {0, 0, 0},
         {0, 0, 0},
         {270.5f, 481.5f, 0},
         {0, 0, 0}},
        {"odd size corner",
         {541, 963},
         true,
         5,
         {0, 0, 0},
         {0, 0, 0},
         {541, 963, 0},
         {5 * 541.0f / 963.0f, 5, 0}},
        {"tall phone corner",
         {1080, 2340},
         true,
         10,
         {0, 0, 0},
         {0, 0, 0},
         {0, 2340, 0},
         {-10 * 1080.0f / 2340.0f, 10, 0}},
    };
    for (const ScreenCase& k : cases) {
        SCOPED_TRACE(k.what);
        Engine engine;
        screenSize() = k.screen;
        GameObject& go = engine.scene().createObject("Cam");
        go.transform().setPosition(k.position);
        go.transform().setLocalEulerAngles(k.euler);
        Camera& cam = go.addComponent<Camera>();
        cam.orthographic = k.orthographic;
        cam.orthographicSize = k.sizeOrFov;
        cam.fieldOfView = k.sizeOrFov;
        expectNear(cam.screenToWorldPoint(k.pixel), k.world);
        // And back again.
        expectNear(cam.worldToScreenPoint(k.world), k.pixel, 2e-2f);
    }
}

TEST(CameraTest, RayThroughPixelAndMainCameraChoice) {
    Engine engine;
    GameObject& a = engine.scene().createObject("A");
    Camera& first = a.addComponent<Camera>();
    GameObject& b = engine.scene().createObject("B");
    b.transform().setPosition({0, 5, 0});
    b.transform().setLocalEulerAngles({90, 0, 0});  // straight down
    Camera& tagged = b.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), &first);
    b.setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.setEnabled(false);
    EXPECT_EQ(Camera::main(), &first);
    tagged.setEnabled(true);

    // No screen size is set in this test; the expected origin needs (270, 480) to be the centre,
    // as on a 540 x 960 screen.
    const Ray down = tagged.screenPointToRay({270, 480});
    expectNear(down.direction, {0, -1, 0});
    expectNear(down.origin, {0, 5 - tagged.nearClip, 0});

    // Orthographic rays all run parallel to the view axis; only in perspective does a corner pixel
    // tilt the ray sideways.
    tagged.orthographic = false;
    const Ray corner = tagged.screenPointToRay({540, 960});
    EXPECT_LT(corner.direction.y, 0);
    EXPECT_GT(corner.direction.x, 0);
    EXPECT_GT(corner.direction.z, 0);  // screen top is world +z when looking down
    EXPECT_NEAR(glm::length(corner.direction), 1, 1e-5f);

    // Render order follows depth.
    first.depth = 2;
    const auto order = Camera::allInOrder();
    // Fatal, so that order[0] is not read from an empty list.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &tagged);
}

}  // namespace

/*
 * Draws the effects scene with real OpenGL in an offscreen window and checks the pixels: the marks
 * a ball presses into snow, and the colours of props and grounds. SnowGlTest adds the render
 * module to the fixture's engine, and a SnowTrack then marks its own splat map for the ball set as
 * thrower->bullet as frames run. pressedAt() reads that map, while readScreen() gives the finished
 * picture. Every test first needs gl to be set, which tells that the window could be opened.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effects_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/render_module.h"
#include "platform/render/screenshot.h"
#include "platform/render/window.h"
#include "platform/resources/image_data.h"
#include "play/snow_track.h"

using namespace engine;

void keepGlDriverLoaded();

namespace {

// The effects scene drawn by the OpenGL renderer in an offscreen window.
class SnowGlTest : public EffectsTest {
  protected:
    SnowGlTest() {
        // Real GL without a display (EGL), unless a driver is chosen.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        WindowOptions options;
        options.size = {540, 960};
        options.vsync = false;
        auto window = Window::open(options, error);
        if (!window) {
            // ASSERT macros cannot be used in a constructor, so the failure is recorded and gl
            // stays null; each test checks it before drawing.
            ADD_FAILURE() << error;
            return;
        }
        keepGlDriverLoaded();
        auto backend = std::make_unique<GlRenderBackend>(std::move(window));
        // The pointer is taken before ownership passes to the render module and with it to the
        // engine, so it is valid only as long as they are.
        gl = backend.get();
        eng.addModule(std::make_unique<RenderModule>(std::move(backend)));
    }

    SnowTrack& snowAt(glm::vec3 position) {
        // Expects the template to have a child "Surface" that carries the SnowTrack; neither step
        // is checked for null.
        return *spawn("Prefabs/Ground/Snow", position).find("Surface")->getComponent<SnowTrack>();
    }
    // How deep the splat map is pressed at a point of the ground (x, z relative to the
    // surface's centre).
    float pressedAt(const SnowTrack& track, float x, float z) {
        std::vector<float> px;
        // -1 lies below every depth the tests expect, so a failed read cannot pass for untouched
        // snow.
        if (!Graphics::readPixels(*track._splatmap, px)) return -1;
        const int n = track._splatmap->width();
        // Maps the surface's 8 x 14 units, measured from its centre, onto the square map. x 1
        // falls at 1 / 8 + 0.5 = 0.625 of the width and z -1 at about 0.43 of the height; the
        // clamp keeps the far edge, x 4, on the last texel.
        const int u = std::clamp(int((x / 8 + 0.5f) * float(n)), 0, n - 1);
        const int v = std::clamp(int((z / 14 + 0.5f) * float(n)), 0, n - 1);
        // Four floats per texel; the depth is in the first.
        return px[(size_t(v) * size_t(n) + size_t(u)) * 4];
    }
    void keep(const std::string& name) {
        const char* dir = std::getenv("GLIMMET_TEST_SHOTS");
        // Pictures are written only when the variable names a folder, so an ordinary run leaves no
        // files.
        if (!dir || !*dir || !gl) return;
        std::string error;
        EXPECT_TRUE(saveScreenshot(*gl, std::string(dir) + "/" + name + ".png", error)) << error;
    }

    GlRenderBackend* gl = nullptr;
};

TEST_F(SnowGlTest, MarksAreRoundOnTheGroundAndPressDeeperWhenRepeated) {
    ASSERT_NE(gl, nullptr);
    SnowTrack& track = snowAt({0, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(pressedAt(track, 0, 0), 0.0f);  // untouched at first

    // Ball at x 1, 1 up, over z 0 of the surface (world z 5): the mark is at (0, -1).
    GameObject& b = ball({1, 1, 5});
    // The mark lies off the ball by its height along both -x and -z: height 1 moves it from (1, 0)
    // to (0, -1).
    thrower->bullet = &b;
    frames(1);
    const float centre = pressedAt(track, 0, -1);
    EXPECT_NEAR(centre, track._bStrength, 0.02f);
    // Round in world units although the map is stretched over 8 x 14.
    const float alongX = pressedAt(track, 0.2f, -1), alongZ = pressedAt(track, 0, -0.8f);
    // Both samples are 0.2 units from the centre, which is 0.025 of the map across but only 0.014
    // along z. Equal depths there show that the brush allows for the stretch.
    EXPECT_GT(alongX, 0.0f);
    EXPECT_NEAR(alongX, alongZ, 0.05f);
    EXPECT_LT(alongX, centre);
    EXPECT_FLOAT_EQ(pressedAt(track, 0, 0), 0.0f);   // 1 unit away: untouched
    EXPECT_FLOAT_EQ(pressedAt(track, 1, -1), 0.0f);  // under the ball: untouched

    // The ball stays put, so the same mark is pressed again in each frame; it deepens but must not
    // pass 1.
    frames(2);
    EXPECT_GT(pressedAt(track, 0, -1), centre + 0.1f);
    EXPECT_LE(pressedAt(track, 0, -1), 1.0f);

    // A mark elsewhere leaves the earlier one as it was.
    const float pressed = pressedAt(track, 0, -1);
    // World z 9 is 4 on the surface, and the height of 1 shifts the mark to (-2, 3).
    b.transform().setPosition({-1, 1, 9});
    frames(1);
    EXPECT_NEAR(pressedAt(track, -2, 3), track._bStrength, 0.02f);
    EXPECT_FLOAT_EQ(pressedAt(track, 0, -1), pressed);
}

TEST_F(SnowGlTest, AMarkOnOneGroundLeavesAnotherBlank) {
    ASSERT_NE(gl, nullptr);
    SnowTrack& here = snowAt({0, 0, 0});
    SnowTrack& beside = snowAt({8, 0, 0});  // x 4..12: the same texture position 8 units on
    GameObject& b = ball({1, 1, 5});
    thrower->bullet = &b;
    frames(3);
    EXPECT_GT(pressedAt(here, 0, -1), 0.5f);
    EXPECT_FLOAT_EQ(pressedAt(beside, 0, -1), 0.0f);

    // x 9 is 1 from the centre of the second ground, so its mark falls on the same spot of its own
    // map, (0, -1).
    b.transform().setPosition({9, 1, 5});
    frames(1);
    EXPECT_NEAR(pressedAt(beside, 0, -1), beside._bStrength, 0.02f);
    EXPECT_GT(pressedAt(here, 0, -1), 0.5f);
}

TEST_F(SnowGlTest, TrailShowsAsDarkerBluerSnow) {
    ASSERT_NE(gl, nullptr);
    GameObject& cam = eng.scene().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 12, 5});
    cam.transform().setLocalEulerAngles({90, 0, 0});
    Camera& camera = cam.addComponent<Camera>();
    camera.orthographicSize = 7.5f;
    GameObject& sun = eng.scene().createObject("Sun");
    sun.transform().setLocalEulerAngles({55, 30, 0});
    sun.addComponent<Light>();
    SnowTrack& track = snowAt({0, 0, 0});

    // A ball rolls across the snow along x at z 6: its trail lies at z 5.8.
    GameObject& b = ball({-3.5f, 0.2f, 6});
    thrower->bullet = &b;
    // 31 positions 7 / 30 = 0.23 units apart. A mark still presses at 0.2 from its centre, so
    // neighbours overlap and the trail has no gaps.
    for (int i = 0; i <= 30; ++i) {
        b.transform().setPosition({-3.5f + 7.0f * float(i) / 30, 0.2f, 6});
        frames(1);
    }
    // Takes the ball above the camera, which looks down from height 12, before the picture is
    // taken.
    b.transform().setPosition({0, 20, 0});
    frames(1);
    keep("snow_trail");
    ImageData shot;
    ASSERT_TRUE(gl->readScreen(shot));
    auto pixel = [&](glm::vec3 world) {
        const glm::vec3 s = camera.worldToScreenPoint(world);
        // Screen y counts from the bottom and image rows from the top, so the row is flipped: y 0
        // is the last row. There is no bounds check, so the point must be in view.
        const size_t i =
            (size_t(shot.height - 1 - int(s.y)) * size_t(shot.width) + size_t(int(s.x))) * 4;
        return glm::ivec3(shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]);
    };
    const glm::ivec3 trail = pixel({0, 0, 5.8f}), snow = pixel({0, 0, 3.5f});
    // World z 5.8 is 0.8 from the surface's centre at z 5. This confirms that the trail pixel was
    // taken on pressed snow.
    EXPECT_GT(pressedAt(track, 0, 0.8f), 0.5f);
    // The margins, 40 on the sum of the channels and 10 on blue over red, keep small shading
    // differences from passing as a trail.
    EXPECT_LT(trail.r + trail.g + trail.b, snow.r + snow.g + snow.b - 40);
    EXPECT_GT(trail.b - trail.r, snow.b - snow.r + 10);
}

TEST_F(SnowGlTest, PropsGemsAndGroundsDrawInTheirOwnColours) {
    ASSERT_NE(gl, nullptr);
    GameObject& cam = eng.scene().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 3.5f, -9});
    cam.transform().lookAt({0, 0, 7});
    Camera& camera = cam.addComponent<Camera>();
    camera.orthographicSize = 9;
    camera.backgroundColor = {0.55f, 0.8f, 0.98f, 1};
    GameObject& sun = eng.scene().createObject("Sun");
    sun.transform().setLocalEulerAngles({50, 35, 0});
    sun.addComponent<Light>();

    spawn("Prefabs/Ground/Grass", {0, 0, 0});
    // A snow surface reaches from 2 units before its origin to 12 beyond, so this one covers z 12
    // to 26, just past the grass.
    snowAt({0, 0, 14});
    struct Placed {
        const char* path;
        glm::vec3 at;
        float top;  // where to look at it
    };
    const Placed placed[] = {
        {"Prefabs/Props/Barrel", {-2.6f, 0, 1.5f}, 0.6f},
        {"Prefabs/Props/Crate", {-0.6f, 0, 3}, 0.6f},
        {"Prefabs/Props/MetalDrum", {1.6f, 0, 2}, 0.6f},
        {"Prefabs/Props/Stone", {2.4f, 0, 5.5f}, 0.5f},
        {"Prefabs/Props/GrassTuft", {-2, 0, 7}, 0.25f},
        {"Prefabs/Props/FloatingPlatform", {0.5f, 0.4f, 9}, 1.15f},
        {"Prefabs/Gem", {-1, 1.4f, 5.5f}, 0},
        {"Prefabs/Props/Crate", {-1.5f, 0, 17}, 0.6f},
        {"Prefabs/Props/Stone", {1.8f, 0, 19}, 0.5f},
        {"Prefabs/Props/Bush", {-3, 0, 10.5f}, 0.5f},
        {"Prefabs/Gem", {0.5f, 1.2f, 21}, 0},
    };
    for (const Placed& p : placed) spawn(p.path, p.at);
    const auto snowfall = Resources::load<Template>("Prefabs/VFX/Snow");
    ASSERT_TRUE(snowfall && instantiate(*snowfall));
    // Three seconds, so that the snowfall is under way in the picture.
    frames(90);
    keep("props_and_grounds");
    ImageData shot;
    ASSERT_TRUE(gl->readScreen(shot));
    auto pixel = [&](glm::vec3 world) {
        const glm::vec3 s = camera.worldToScreenPoint(world);
        const size_t i =
            (size_t(shot.height - 1 - int(s.y)) * size_t(shot.width) + size_t(int(s.x))) * 4;
        return glm::ivec3(shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]);
    };
    auto differ = [](glm::ivec3 a, glm::ivec3 b) {
        const glm::ivec3 d = glm::abs(a - b);
        // Adds up the differences of the three channels: 20 in each makes 60 and is not enough, 21
        // in one of them is.
        return d.r + d.g + d.b > 60;
    };
    // Bare spots with no prop placed on them, as the reference colours for everything below.
    const glm::ivec3 grass = pixel({0.5f, 0, 6.5f}), snow = pixel({-2.8f, 0, 15.5f});
    EXPECT_GT(grass.g, grass.r + 40);          // green grass
    EXPECT_GT(snow.r + snow.g + snow.b, 650);  // white snow
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.path);
        const glm::vec3 at = p.at + glm::vec3(0, p.top, 0);
        // Each thing is compared with the ground it stands on: grass before z 12, snow from there
        // on.
        EXPECT_TRUE(differ(pixel(at), at.z < 12 ? grass : snow));
    }
}

}  // namespace

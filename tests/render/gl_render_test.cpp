#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "gl_scene.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/graphics.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_quality.h"
#include "platform/render/screenshot.h"
#include "platform/render/shader.h"

using namespace engine;

namespace {

// Keeps a picture for a person to look at when GLIMMET_TEST_SHOTS names a folder.
void keep(const ImageData& image, const std::string& name) {
    const char* dir = std::getenv("GLIMMET_TEST_SHOTS");
    if (!dir || !*dir) return;
    std::string error;
    EXPECT_TRUE(writePng(image, std::string(dir) + "/" + name + ".png", error)) << error;
}

int luminance(glm::ivec4 c) {
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

// Draws a plain rectangle and a line of text over the picture.
class Badge : public OverlayDrawer {
  public:
    Badge() { addOverlayDrawer(this); }
    ~Badge() override { removeOverlayDrawer(this); }
    void drawOverlay(Painter2D& p) override {
        p.drawQuad({10, 10}, {60, 40}, {0, 1, 0, 1});
        p.drawQuad({10, 50}, {110, 70}, {1, 0, 1, 1}, nullptr, {0, 0, 1, 1}, 0.5f);
        p.drawText("Glimmet", {0, 880}, {540, 940}, 48, {1, 1, 1, 1}, TextAlign::Center);
        textWidth = p.measureText("Glimmet", 48);
    }
    float textWidth = 0;
};

// A large half-transparent panel with rounded corners and a border, over the picture.
class Panel : public OverlayDrawer {
  public:
    Panel() { addOverlayDrawer(this); }
    ~Panel() override { removeOverlayDrawer(this); }
    void drawOverlay(Painter2D& p) override {
        RoundedRect r;
        r.min = {100, 200};
        r.max = {440, 700};
        r.radius = 24;
        r.bottomColour = r.topColour = {1, 1, 1, 0.5f};
        r.borderWidth = 3;
        r.borderColour = {0, 0, 0.5f, 1};
        p.drawRoundedRect(r);
    }
};

// The window's picture as present() leaves it for the swap, read back from the window.
ImageData windowPicture(Engine& engine, GlRenderBackend& backend) {
    ImageData out;
    Window& window = backend.window();
    window.setBeforeSwap([&] {
        const glm::ivec2 size = window.drawableSize();
        std::vector<uint8_t> bottomUp(size_t(size.x) * size_t(size.y) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        out.width = size.x;
        out.height = size.y;
        out.rgba.resize(bottomUp.size());
        const size_t row = size_t(size.x) * 4;
        for (int y = 0; y < size.y; ++y)
            std::copy_n(bottomUp.data() + size_t(size.y - 1 - y) * row, row,
                        out.rgba.data() + size_t(y) * row);
    });
    engine.frame();
    window.setBeforeSwap(nullptr);
    return out;
}

class GlRenderTest : public GlFixture {
  protected:
    // A red ball on a pale floor under a sun from the upper left, seen from above and in
    // front by an orthographic camera.
    void buildToyScene() {
        GameObject& cam = scene().createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 6, -8});
        cam.transform().lookAt({0, 0.5f, 0});
        camera = &cam.addComponent<Camera>();
        camera->orthographicSize = 4;
        camera->backgroundColor = {0.55f, 0.78f, 0.95f, 1};

        GameObject& sun = scene().createObject("Sun");
        sun.transform().setLocalEulerAngles({50, 30, 0});
        light = &sun.addComponent<Light>();

        GameObject& floor = scene().createObject("Floor");
        auto& floorR = floor.addComponent<MeshRenderer>();
        floorR.setMesh(primitiveMesh("plane"));
        floorR.setColor({0.92f, 0.9f, 0.84f, 1});

        GameObject& ball = scene().createObject("Ball");
        ball.transform().setPosition({0, 1, 0});
        ball.transform().setLocalScale(glm::vec3(2));
        auto& ballR = ball.addComponent<MeshRenderer>();
        ballR.setMesh(primitiveMesh("sphere"));
        ballR.setColor({0.9f, 0.15f, 0.1f, 1});
    }

    glm::ivec2 toPixel(glm::vec3 world) const {
        const glm::vec3 s = camera->worldToScreenPoint(world);
        return {int(s.x), int(s.y)};
    }

    Camera* camera = nullptr;
    Light* light = nullptr;
};

TEST_F(GlRenderTest, ToySceneHasExpectedColoursAtKnownPixels) {
    open();
    buildToyScene();
    Badge badge;
    const ImageData img = frame();
    keep(img, "toy_scene");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // Sky: the clear colour exactly.
    const glm::ivec4 sky = pixel(img, 270, 800);
    EXPECT_NEAR(sky.r, 140, 1);
    EXPECT_NEAR(sky.g, 199, 1);
    EXPECT_NEAR(sky.b, 242, 1);

    // The ball's middle is red.
    const glm::ivec2 ball = toPixel({0, 1, 0});
    const glm::ivec4 red = pixel(img, ball.x, ball.y);
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 90);
    EXPECT_LT(red.b, 90);

    // The ball's shadow on the floor is darker than open floor.
    const glm::vec3 down = light->direction();
    const glm::vec3 shadowAt = glm::vec3(0, 1, 0) - down * (1.0f / down.y);
    const glm::ivec4 shade = pixel(img, toPixel(shadowAt).x, toPixel(shadowAt).y);
    const glm::ivec4 open = pixel(img, toPixel({3.5f, 0, -2}).x, toPixel({3.5f, 0, -2}).y);
    EXPECT_GT(luminance(open), 170);
    EXPECT_LT(luminance(shade), luminance(open) * 85 / 100);

    // The overlay: an exact green rectangle, half of a magenta bar, white text.
    EXPECT_EQ(pixel(img, 30, 25), glm::ivec4(0, 255, 0, 255));
    EXPECT_EQ(pixel(img, 40, 60), glm::ivec4(255, 0, 255, 255));
    EXPECT_NE(pixel(img, 80, 60), glm::ivec4(255, 0, 255, 255));
    EXPECT_GT(badge.textWidth, 150);
    int white = 0;
    for (int x = 100; x < 440; ++x)
        for (int y = 890; y < 930; ++y)
            if (luminance(pixel(img, x, y)) > 240) ++white;
    EXPECT_GT(white, 400);
}

TEST_F(GlRenderTest, ShadowFollowsACasterThatMovesAndStaysWhileNothingMoves) {
    open({270, 480});
    buildToyScene();
    GameObject* ball = scene().find("Ball");
    ASSERT_NE(ball, nullptr);
    const glm::vec3 down = light->direction();
    const auto shadeAt = [&](const ImageData& img, glm::vec3 centre) {
        const glm::ivec2 p = toPixel(centre - down * (centre.y / down.y));
        return luminance(pixel(img, p.x, p.y));
    };
    // A post that never moves, behind the ball and to its right.
    GameObject& post = scene().createObject("Post");
    const glm::vec3 postMiddle(1.2f, 0.6f, 1.5f);
    post.transform().setPosition(postMiddle);
    post.transform().setLocalScale({0.4f, 1.2f, 0.4f});
    post.addComponent<MeshRenderer>().setMesh(primitiveMesh("box"));
    const glm::vec3 first(0, 1, 0), second(-1.5f, 1, 0), third(-1.5f, 1, -1.5f);
    const ImageData before = frame();
    // A frame in which nothing moves keeps the same shadow.
    const ImageData still = frame();
    EXPECT_EQ(shadeAt(still, first), shadeAt(before, first));
    ball->transform().setPosition(second);
    const ImageData after = frame();
    keep(after, "moved_shadow");
    // The shadow left its old place on the floor and fell at the new one.
    EXPECT_LT(shadeAt(before, first), shadeAt(after, first) * 85 / 100);
    EXPECT_LT(shadeAt(after, second), shadeAt(before, second) * 85 / 100);
    // Moving on, the ball is drawn over what the still casters left: the post's shadow stays
    // as it was, the ball's follows.
    ball->transform().setPosition(third);
    const ImageData later = frame();
    EXPECT_EQ(shadeAt(later, postMiddle), shadeAt(before, postMiddle));
    EXPECT_LT(shadeAt(later, postMiddle), shadeAt(later, first) * 85 / 100);
    EXPECT_LT(shadeAt(later, third), shadeAt(after, third) * 85 / 100);
    // Back where it was, drawn over the still casters' depth as a mover: the same picture as
    // when all were drawn as still ones, texel for texel.
    ball->transform().setPosition(first);
    const ImageData back = frame();
    EXPECT_EQ(back.rgba, before.rgba);
}

TEST_F(GlRenderTest, CoarserAndOneSidedCastersKeepTheShadowsOfTheFullMeshes) {
    open();
    buildToyScene();
    backend_->forceQualityTier(kSoftwareTier);  // the coarsest meshes the tiers allow
    MeshShape round;
    round.shape = "sphere";
    round.segments = 48;
    round.rings = 32;
    MeshRenderer& ball = *scene().find("Ball")->getComponent<MeshRenderer>();
    // Small balls beside the big one, a few pixels across: drawn and cast at the coarsest.
    std::vector<MeshRenderer*> small;
    for (int i = 0; i < 4; ++i) {
        GameObject& o = scene().createObject("Small");
        o.transform().setPosition({-1.8f + 0.6f * float(i), 0.4f, -2});
        o.transform().setLocalScale(glm::vec3(0.3f));
        small.push_back(&o.addComponent<MeshRenderer>());
    }
    const auto picture = [&](const std::shared_ptr<const Mesh>& mesh) {
        ball.setMesh(mesh);
        for (MeshRenderer* r : small) r->setMesh(mesh);
        engine_->frame();
        return frame();
    };
    // The reference: the finest mesh only, casting from both sides.
    const std::shared_ptr<Mesh> full = buildPrimitive(round);
    full->closed = false;
    const ImageData reference = picture(full);
    const std::shared_ptr<const Mesh> chain = primitiveMesh(round);
    ASSERT_NE(chain->coarser, nullptr);
    const ImageData coarse = picture(chain);
    keep(coarse, "coarse_casters");
    ASSERT_EQ(coarse.rgba.size(), reference.rgba.size());

    // Within a stated tolerance: shadows as large, outlines a pixel off at most here and there.
    const int openFloor =
        luminance(pixel(reference, toPixel({3.5f, 0, -2}).x, toPixel({3.5f, 0, -2}).y));
    long total = 0;
    int far = 0, shadeRef = 0, shadeCoarse = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            const int a = luminance(pixel(reference, x, y)), b = luminance(pixel(coarse, x, y));
            total += std::abs(a - b);
            if (std::abs(a - b) > 40) ++far;
            if (a < openFloor * 85 / 100) ++shadeRef;
            if (b < openFloor * 85 / 100) ++shadeCoarse;
        }
    const int pixels = reference.width * reference.height;
    EXPECT_GT(shadeRef, pixels / 40);  // the big ball's shadow and its dark side are there
    EXPECT_NEAR(double(shadeCoarse), double(shadeRef), shadeRef * 0.03);
    EXPECT_LT(double(total) / pixels, 1.0);
    EXPECT_LT(far, pixels / 400);
    // Each small ball still casts where its full mesh does.
    const glm::vec3 down = light->direction();
    for (MeshRenderer* r : small) {
        const glm::vec3 c = r->transform().position();
        const glm::ivec2 p = toPixel(c - down * (c.y / down.y));
        EXPECT_LT(luminance(pixel(coarse, p.x, p.y)), openFloor * 85 / 100);
        EXPECT_NEAR(luminance(pixel(coarse, p.x, p.y)), luminance(pixel(reference, p.x, p.y)), 8);
    }
}

TEST_F(GlRenderTest, ImageEffectChangesPictureOnlyWhileOn) {
    open({180, 320});
    buildToyScene();
    auto shader = std::make_shared<Shader>();
    std::string error;
    ASSERT_TRUE(Shader::parse("Test/Invert", R"(
#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV0;
out vec2 vUV;
void main() { vUV = aUV0; gl_Position = vec4(aPosition.xy, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(1.0 - texture(_MainTex, vUV).rgb, 1.0); }
#endif
)",
                              *shader, error))
        << error;
    auto& effect = camera->gameObject().addComponent<MaterialEffect>();
    effect.material = std::make_shared<Material>(shader);
    effect.setEnabled(false);

    const ImageData before = frame();
    effect.setEnabled(true);
    const ImageData on = frame();
    effect.setEnabled(false);
    const ImageData after = frame();
    keep(on, "effect_on");

    EXPECT_EQ(before.rgba, after.rgba);
    const glm::ivec4 sky = pixel(before, 90, 300), inverted = pixel(on, 90, 300);
    EXPECT_NEAR(inverted.r, 255 - sky.r, 1);
    EXPECT_NEAR(inverted.b, 255 - sky.b, 1);
}

// Adds a soft round mark of _Strength at _Coordinates to the red channel of _MainTex.
constexpr const char* kFloatBrush = R"(
#pragma ztest off
#pragma zwrite off
#pragma cull off
uniform sampler2D _MainTex;
uniform vec4 _Coordinates;
uniform float _Size;
uniform float _Strength;
#include "Engine/Blit.glsl"
#ifdef FRAGMENT
out vec4 fragColor;
void main() {
    vec4 old = texture(_MainTex, vUV);
    float mark = (1.0 - smoothstep(0.0, _Size, distance(vUV, _Coordinates.xy))) * _Strength;
    fragColor = vec4(min(old.r + mark, 1.0), old.gba);
}
#endif
)";

TEST_F(GlRenderTest, FloatRenderTexturesKeepValuesThroughClearCopyAndBlit) {
    open({180, 320});
    RenderTexture splat(8, 8, 0, TextureFormat::RGBAFloat);
    Graphics::clear(splat, {0.25f, 2.5f, -1, 1});
    std::vector<float> px;
    ASSERT_TRUE(Graphics::readPixels(splat, px));
    EXPECT_FLOAT_EQ(px[0], 0.25f);
    EXPECT_FLOAT_EQ(px[1], 2.5f);
    EXPECT_FLOAT_EQ(px[2], -1.0f);

    // A brush that presses red only, painted back from a copy in a borrowed texture.
    auto brush = std::make_shared<Shader>();
    std::string error;
    ASSERT_TRUE(Shader::parse("Test/FloatBrush", kFloatBrush, *brush, error)) << error;
    auto draw = std::make_shared<Material>(brush);
    draw->setVector("_Coordinates", {0.5f, 0.5f, 0, 0});
    draw->setFloat("_Size", 0.2f);
    draw->setFloat("_Strength", 0.5f);
    auto temp = RenderTexture::getTemporary(8, 8, 0, TextureFormat::RGBAFloat);
    Graphics::copyTexture(splat, *temp);
    Graphics::blit(*temp, splat, *draw);
    RenderTexture::releaseTemporary(temp);
    ASSERT_TRUE(Graphics::readPixels(splat, px));
    auto at = [&](int x, int y) { return px[(size_t(y) * 8 + size_t(x)) * 4]; };
    EXPECT_GT(at(4, 4), 0.5f);  // pressed in the middle
    EXPECT_LE(at(4, 4), 0.75f);
    EXPECT_FLOAT_EQ(at(0, 0), 0.25f);  // untouched in the corner
    EXPECT_FLOAT_EQ(px[1], 2.5f);      // other channels kept

    // A copy between sizes scales: every texel of the larger target gets the values, unclamped.
    RenderTexture plain(8, 8, 0, TextureFormat::RGBAFloat),
        large(16, 12, 0, TextureFormat::RGBAFloat);
    Graphics::clear(plain, {0.25f, 2.5f, -1, 1});
    Graphics::clear(large, {0, 0, 0, 0});
    Graphics::copyTexture(plain, large);
    ASSERT_TRUE(Graphics::readPixels(large, px));
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_FLOAT_EQ(px[i], 0.25f) << "texel " << i / 4;
        ASSERT_FLOAT_EQ(px[i + 1], 2.5f) << "texel " << i / 4;
        ASSERT_FLOAT_EQ(px[i + 2], -1.0f) << "texel " << i / 4;
    }
}

TEST_F(GlRenderTest, CameraDrawsIntoItsTargetTexture) {
    open({180, 320});
    buildToyScene();
    GameObject& side = scene().createObject("Side Camera");
    side.transform().setPosition({0, 1, -5});
    Camera& mirror = side.addComponent<Camera>();
    mirror.targetTexture = std::make_shared<RenderTexture>(64, 32, 24, TextureFormat::RGBA8, 4);
    mirror.orthographicSize = 1;
    mirror.backgroundColor = {1, 0, 0, 1};
    EXPECT_EQ(mirror.pixelSize(), glm::ivec2(64, 32));
    EXPECT_EQ(Camera::main(), camera);  // the tagged one stays main
    const ImageData screen = frame();
    std::vector<float> px;
    ASSERT_TRUE(Graphics::readPixels(*mirror.targetTexture, px));
    ASSERT_EQ(px.size(), 64u * 32u * 4u);
    EXPECT_FLOAT_EQ(px[0], 1);  // the corner shows its clear colour
    EXPECT_FLOAT_EQ(px[1], 0);
    const size_t mid = (16 * 64 + 32) * 4;  // the red ball fills the middle
    EXPECT_GT(px[mid], 0.5f);
    EXPECT_LT(px[mid + 1], 0.35f);
    EXPECT_NEAR(pixel(screen, 90, 300).b, 242, 1);  // the screen still shows the sky
}

TEST_F(GlRenderTest, APictureDrawnStraightIntoTheWindowIsTheOneAScreenshotKeeps) {
    for (const glm::ivec2 size : {glm::ivec2(540, 960), glm::ivec2(800, 400)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        open(size);
        buildToyScene();
        {
            Badge badge;
            Panel panel;
            for (const int tier : {0, kSoftwareTier}) {
                SCOPED_TRACE(testing::Message() << "tier " << tier);
                backend_->forceQualityTier(tier);
                backend_->keepPicture(true);
                const ImageData kept = frame();
                const ImageData shown = windowPicture(*engine_, *backend_);
                backend_->keepPicture(false);
                const ImageData straight = windowPicture(*engine_, *backend_);
                ImageData none;
                EXPECT_FALSE(backend_->readScreen(none));
                ASSERT_EQ(straight.width, size.x);
                ASSERT_EQ(shown.rgba.size(), straight.rgba.size());
                // The portrait screen lies between black bars in the window.
                const glm::ivec4 r = backend_->window().screenRect();
                ASSERT_EQ(kept.width, r.z);
                int unlike = 0, lit = 0;
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x) {
                        const glm::ivec3 a(pixel(shown, x, y)), b(pixel(straight, x, y));
                        const bool inside = x >= r.x && x < r.x + r.z && y >= r.y && y < r.y + r.w;
                        if (!inside && b != glm::ivec3(0)) ++lit;
                        if (inside && a != glm::ivec3(pixel(kept, x - r.x, y - r.y))) ++unlike;
                        // Antialiased edges may shift by a shade: the window's 2 x 2 pixel
                        // blocks, from which edge widths are measured, start elsewhere.
                        if (glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec3(6)))) ++unlike;
                    }
                EXPECT_EQ(unlike, 0);
                EXPECT_EQ(lit, 0);
            }
        }
        TearDown();
    }
}

// The UI is built before the picture under it is composed: it goes over this frame's
// picture, never the last one's, whether the picture is kept or drawn into the window.
TEST_F(GlRenderTest, TheUiGoesOverTheFramesOwnPicture) {
    open();
    buildToyScene();
    Badge badge;
    backend_->forceQualityTier(kSoftwareTier);
    const glm::vec4 skies[] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    for (const bool kept : {true, false}) {
        backend_->keepPicture(kept);
        for (const glm::vec4 sky : skies) {
            SCOPED_TRACE(testing::Message()
                         << (kept ? "kept" : "window") << " sky " << sky.r << sky.g << sky.b);
            camera->backgroundColor = sky;
            const ImageData shot = kept ? frame() : windowPicture(*engine_, *backend_);
            ASSERT_EQ(shot.width, 540);
            const glm::ivec3 off =
                glm::abs(glm::ivec3(pixel(shot, 270, 800)) - glm::ivec3(sky * 255.0f));
            EXPECT_LE(std::max({off.r, off.g, off.b}), 2);
            EXPECT_EQ(glm::ivec3(pixel(shot, 30, 25)), glm::ivec3(0, 255, 0)) << "the badge";
        }
    }
}

TEST_F(GlRenderTest, TheSmallerPictureScaledUpMatchesTheFullSizeOne) {
    open();
    buildToyScene();
    backend_->forceQualityTier(kSoftwareTier - 1);  // drawn at full size, then smoothed
    engine_->frame();
    const ImageData full = frame();
    backend_->forceQualityTier(kSoftwareTier);  // drawn smaller, smoothed and scaled up
    engine_->frame();
    const ImageData small = frame();
    keep(small, "scaled_up");
    ASSERT_EQ(small.rgba.size(), full.rgba.size());
    // The same picture: no shift, flip or change of colour; only edges a little softer.
    long total = 0;
    int far = 0;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
            const int d = std::abs(luminance(pixel(small, x, y)) - luminance(pixel(full, x, y)));
            total += d;
            if (d > 48) ++far;
        }
    const int pixels = full.width * full.height;
    EXPECT_LT(double(total) / pixels, 2.0);
    EXPECT_LT(far, pixels / 200);
    // Edges are smoothed: across the ball's outline against the sky, neighbouring pixels
    // jump in shade no more often than in the full-size picture.
    const auto jumps = [&](const ImageData& img) {
        int n = 0;
        for (int y = 300; y < 700; ++y)
            for (int x = 1; x < img.width; ++x)
                if (std::abs(luminance(pixel(img, x, y)) - luminance(pixel(img, x - 1, y))) > 60)
                    ++n;
        return n;
    };
    EXPECT_LE(jumps(small), jumps(full));
}

TEST_F(GlRenderTest, TheLighterShadingLightsAndShadesAsTheFullShading) {
    open();
    buildToyScene();
    const auto picture = [&](int tier) {
        backend_->forceQualityTier(tier);
        engine_->frame();
        return frame();
    };
    // The same size and smoothing; only the shading differs (and the shadow map's size).
    const ImageData full = picture(1), light = picture(2);
    keep(light, "light_shading");
    ASSERT_EQ(light.rgba.size(), full.rgba.size());
    long total = 0;
    int far = 0;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
            const int d = std::abs(luminance(pixel(light, x, y)) - luminance(pixel(full, x, y)));
            total += d;
            if (d > 24) ++far;
        }
    const int pixels = full.width * full.height;
    EXPECT_LT(double(total) / pixels, 2.0);
    EXPECT_LT(far, pixels / 100);
    // Over the ball, the side towards the sun and the side away from it stay as far apart,
    // and the day-night edge as sharp: the darkest and brightest shades match.
    const glm::ivec2 c = toPixel({0, 1, 0});
    const int r = std::abs(toPixel({1, 1, 0}).x - c.x) * 8 / 10;
    const auto shades = [&](const ImageData& img) {
        glm::ivec2 range(255, 0);
        for (int y = c.y - r; y <= c.y + r; ++y)
            for (int x = c.x - r; x <= c.x + r; ++x)
                if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= r * r) {
                    const int l = luminance(pixel(img, x, y));
                    range = {std::min(range.x, l), std::max(range.y, l)};
                }
        return range;
    };
    const glm::ivec2 a = shades(full), b = shades(light);
    EXPECT_GT(a.y - a.x, 40);
    EXPECT_NEAR(b.x, a.x, 10);
    EXPECT_NEAR(b.y, a.y, 10);
}

TEST_F(GlRenderTest, ALargeRoundedPanelIsEvenInsideAndBorderedAtItsEdge) {
    open();
    GameObject& cam = scene().createObject("Main Camera");
    cam.addComponent<Camera>().backgroundColor = {0.2f, 0.4f, 0.2f, 1};
    Panel panel;
    const ImageData img = frame();
    // Half white over the green backdrop, the same on every pixel across the inside (where the
    // shape is drawn by more than one program), dark blue on the border, and rounded off at
    // the corner.
    const glm::ivec4 inside = pixel(img, 270, 450);
    EXPECT_NEAR(inside.r, (51 + 255) / 2, 2);
    EXPECT_NEAR(inside.g, (102 + 255) / 2, 2);
    for (int x = 104; x < 437; ++x) EXPECT_EQ(pixel(img, x, 450), inside) << x;
    for (int y = 204; y < 697; ++y) EXPECT_EQ(pixel(img, 270, y), inside) << y;
    const glm::ivec4 border = pixel(img, 101, 450);
    EXPECT_LT(border.r, 40);
    EXPECT_GT(border.b, 100);
    EXPECT_EQ(pixel(img, 101, 201), glm::ivec4(51, 102, 51, 255));
    EXPECT_EQ(pixel(img, 96, 450), glm::ivec4(51, 102, 51, 255));
}

TEST_F(GlRenderTest, WideWindowKeepsPortraitFraming) {
    open({800, 400});
    EXPECT_EQ(backend_->screenSize(), glm::ivec2(225, 400));
    buildToyScene();
    const ImageData img = frame();
    EXPECT_EQ(img.width, 225);
    EXPECT_EQ(img.height, 400);
    EXPECT_FLOAT_EQ(camera->aspect(), 225.0f / 400.0f);
}

TEST_F(GlRenderTest, ParticlesDrawAsSoftDiscs) {
    open({180, 320});
    GameObject& cam = scene().createObject("Cam");
    cam.transform().setPosition({0, 0, -10});
    auto& c = cam.addComponent<Camera>();
    c.backgroundColor = {0, 0, 0, 1};
    GameObject& fx = scene().createObject("Fx");
    auto& ps = fx.addComponent<ParticleSystem>();
    ps.rate = 0;
    ps.speed = {0, 0};
    ps.size = {3, 3};
    ps.color = {1, 0.8f, 0.2f, 1};
    ps.lifetime = {10, 10};
    ps.emit(1);
    const ImageData img = frame();
    keep(img, "particle");
    const glm::ivec4 centre = pixel(img, 90, 160);
    const glm::ivec4 rim = pixel(img, 90 + 30, 160);  // 1.3 units out, inside the quad
    EXPECT_GT(centre.r, 230);
    EXPECT_GT(centre.g, 180);
    EXPECT_LT(rim.r, centre.r / 2);
}

// An image drawn far smaller than it is: sampled from the smallest levels of its mip chain.
class MinifiedStripes : public OverlayDrawer {
  public:
    MinifiedStripes() {
        // 64 x 48 of one-texel red and blue columns: every level below the first is purple.
        stripes.width = 64;
        stripes.height = 48;
        for (int y = 0; y < stripes.height; ++y)
            for (int x = 0; x < stripes.width; ++x) {
                const bool red = x % 2 == 0;
                stripes.rgba.insert(stripes.rgba.end(),
                                    {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
            }
        addOverlayDrawer(this);
    }
    ~MinifiedStripes() override { removeOverlayDrawer(this); }
    void drawOverlay(Painter2D& p) override {
        p.drawQuad({20, 20}, {24, 23}, {1, 1, 1, 1}, &stripes, {0, 0, 1, 1}, 1);
    }
    ImageData stripes;
};

TEST_F(GlRenderTest, AnImageDrawnSmallReadsItsMipChainWhole) {
    open();
    scene().createObject("Main Camera").addComponent<Camera>().backgroundColor = {0, 0, 0, 1};
    MinifiedStripes stripes;
    // An incomplete chain would sample black; a chain built wrongly would lean to one colour.
    const glm::ivec4 c = pixel(frame(), 22, 21);
    EXPECT_NEAR(c.r, 128, 6);
    EXPECT_NEAR(c.b, 128, 6);
    EXPECT_LT(c.g, 6);
}

// The first frame of a scene with lit meshes, shadows, particles and UI shapes and text,
// read from the window before its swap; warmed up first or not.
class WarmUpTest : public GlRenderTest {
  public:
    ImageData firstFrame(int tier, bool keepPicture, bool warm, size_t& compiledInFrame) {
        open();
        backend_->forceQualityTier(tier);
        backend_->keepPicture(keepPicture);
        buildToyScene();
        GameObject& fx = scene().createObject("Fx");
        fx.transform().setPosition({1.5f, 1, 0});
        auto& ps = fx.addComponent<ParticleSystem>();
        ps.rate = 0;
        ps.lifetime = {10, 10};
        ps.emit(3);
        const Badge badge;
        const Panel panel;
        if (warm)
            backend_->warmUp({{Material::defaultLit()}, {Material::shared("Particles/Soft")}});
        const size_t before = gl::programsCompiled();
        ImageData img = windowPicture(*engine_, *backend_);
        compiledInFrame = gl::programsCompiled() - before;
        return img;
    }
};

TEST_F(WarmUpTest, TheFirstFrameAfterAWarmUpCompilesNothingAndShowsNothingOfIt) {
    // The lightest tier drawing the UI straight into the window (a software rasteriser's run),
    // and the richest keeping its picture for screenshots.
    for (const auto& [tier, keep] : {std::pair{kSoftwareTier, false}, std::pair{0, true}}) {
        SCOPED_TRACE(testing::Message() << "tier " << tier << (keep ? ", picture kept" : ""));
        size_t coldCompiles = 0, warmCompiles = 0;
        const ImageData cold = firstFrame(tier, keep, false, coldCompiles);
        engine_.reset();
        const ImageData warm = firstFrame(tier, keep, true, warmCompiles);
        // Nor do the frames after it in which a caster moves over the still ones' shadows.
        const size_t compiled = gl::programsCompiled();
        for (const float x : {-1.0f, -1.5f, -2.0f}) {
            scene().find("Ball")->transform().setPosition({x, 1, 0});
            windowPicture(*engine_, *backend_);
        }
        EXPECT_EQ(gl::programsCompiled(), compiled);
        engine_.reset();
        EXPECT_GT(coldCompiles, 3u);  // the scene needs programs of its own
        EXPECT_EQ(warmCompiles, 0u);
        ASSERT_EQ(warm.rgba.size(), cold.rgba.size());
        EXPECT_TRUE(warm.rgba == cold.rgba) << "the warm-up left something on screen";
    }
}

}  // namespace

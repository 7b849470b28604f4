// The widgets' look as it reaches the painter: rounded shapes and their shadows, icons, text
// faces and effects, canvas groups, the buttons' pressed, disabled and eased looks, and the
// click sound hook.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/anim/animation_module.h"
#include "platform/anim/animator.h"
#include "platform/widgets/canvas_group.h"
#include "platform/widgets/icon_names.h"
#include "platform/widgets/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// The canvas is a member initialiser, so it is made once the UiTest base is constructed but before
// SetUp() and the test body. Tests that resize the screen do so afterwards and rely on the canvas
// following the new size.
class Look : public UiTest {
  protected:
    Canvas& canvas = makeCanvas();
    RecordingPainter painter;

    // Clearing first makes the recorded counts those of a single pass. References into the
    // painter's lists should not be kept across a call.
    void draw() {
        painter.clear();
        canvas.drawOverlay(painter);
    }
    // Canvas units become two pixels each.
    void doubleScale() { screenSize() = {1200, 1920}; }
    // Parents the text to the canvas itself; a test that needs it deeper in the tree moves it
    // afterwards.
    Text& text(const std::string& name, glm::vec2 corner, glm::vec2 size, const std::string& s) {
        auto& t =
            element(name, canvas.gameObject(), corner, size).gameObject().addComponent<Text>();
        t.text = s;
        return t;
    }
};

TEST_F(Look, ShapedImageDrawsItsShadowThenItsRoundedBodyInPixels) {
    doubleScale();
    Image& img = image("Panel", canvas.gameObject(), {10, 20}, {100, 50}, {1, 0, 0, 0.8f});
    draw();
    ASSERT_EQ(painter.quads.size(), 1u) << "without shape options a plain quad";
    EXPECT_TRUE(painter.shapes.empty());

    // These options move the image from the painter's quads to its shapes.
    img.cornerRadius = 12;
    img.topColor = glm::vec4(0, 0, 1, 1);
    img.border = Outline{3, {1, 1, 1, 0.5f}};
    img.shadow = Shadow{{0, -4}, 8, 2, {0, 0, 0, 0.5f}};
    draw();
    EXPECT_TRUE(painter.quads.empty());
    ASSERT_EQ(painter.shapes.size(), 2u);
    const RoundedRect& shadow = painter.shapes[0];
    // The image covers (20, 40) to (220, 140) in pixels. The offset of -4 units lowers the shadow
    // by 8 pixels and the spread of 2 units grows it by 4 on each side.
    EXPECT_EQ(shadow.min, glm::vec2(20 - 4, 40 - 8 - 4));
    EXPECT_EQ(shadow.max, glm::vec2(220 + 4, 140 - 8 + 4));
    // The spread also widens the corner radius, before scaling: (12 + 2) * 2 = 28.
    EXPECT_FLOAT_EQ(shadow.radius, (12 + 2) * 2);
    EXPECT_FLOAT_EQ(shadow.softness, 8);  // fades over the blur: 16 pixels, 8 each side
    EXPECT_FLOAT_EQ(shadow.bottomColour.a, 0.5f * 0.8f) << "the image's alpha fades its shadow";
    const RoundedRect& body = painter.shapes[1];
    EXPECT_EQ(body.min, glm::vec2(20, 40));
    EXPECT_EQ(body.max, glm::vec2(220, 140));
    EXPECT_FLOAT_EQ(body.radius, 24);
    EXPECT_FLOAT_EQ(body.softness, 0);
    // The image's own colour is the bottom of the gradient. The top colour keeps its own alpha of
    // 1, while the border's 0.5 is multiplied by the image's 0.8.
    EXPECT_EQ(body.bottomColour, glm::vec4(1, 0, 0, 0.8f));
    EXPECT_EQ(body.topColour, glm::vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(body.borderWidth, 6);
    EXPECT_FLOAT_EQ(body.borderColour.a, 0.4f);
}

TEST_F(Look, FilledShapeIsCutOrShrunk) {
    Image& bar = image("Bar", canvas.gameObject(), {0, 0}, {200, 20});
    bar.cornerRadius = 10;
    bar.type = Image::Type::Filled;
    bar.setFillAmount(0.25f);
    // Cut: the whole shape, clipped at a quarter; shrink: the shape a quarter as wide.
    bar.fillStyle = Image::FillStyle::Cut;
    draw();
    ASSERT_EQ(painter.shapes.size(), 1u);
    EXPECT_FLOAT_EQ(painter.shapes[0].max.x, 200);
    // The clip's z is its right limit: a quarter of 200 is 50. The shape keeps its full width, so
    // the fill ends in a straight cut.
    EXPECT_FLOAT_EQ(painter.shapes[0].clip.z, 50);
    bar.fillStyle = Image::FillStyle::Shrink;
    draw();
    ASSERT_EQ(painter.shapes.size(), 1u);
    // Here the shape itself ends at 50 and keeps its rounded end; the huge clip limit means that
    // nothing is cut.
    EXPECT_FLOAT_EQ(painter.shapes[0].max.x, 50);
    EXPECT_GT(painter.shapes[0].clip.z, 1e20f);
    // An empty fill emits no shape at all, rather than one of zero width.
    bar.setFillAmount(0);
    draw();
    EXPECT_TRUE(painter.shapes.empty());
}

TEST_F(Look, IconSpriteDrawsItsGlyphAsLargeAsTheShorterSide) {
    doubleScale();
    Image& img = image("Pause", canvas.gameObject(), {0, 0}, {60, 40}, {1, 1, 0, 1});
    std::string error;
    img.sprite = iconSprite("pause", error);
    ASSERT_TRUE(img.sprite) << error;
    img.shadow = Shadow{{0, -2}, 4, 0, {0, 0, 0, 0.5f}};
    img.border = Outline{1.5f, {0, 0, 0, 1}};
    draw();
    // An icon reaches the painter as a label in the icon font, so its border and shadow travel as
    // text effects instead of as separate shapes.
    ASSERT_EQ(painter.labels.size(), 1u);
    const auto& glyph = painter.labels[0];
    EXPECT_EQ(glyph.text, utf8Of(*iconCodepoint("pause")));
    EXPECT_EQ(glyph.style.face.family, "Material Icons");
    // The shorter side is 40 units, which is 80 pixels at scale 2.
    EXPECT_FLOAT_EQ(glyph.fontSize, 80);
    EXPECT_EQ(glyph.align, TextAlign::Center);
    EXPECT_EQ(glyph.colour, glm::vec4(1, 1, 0, 1));
    EXPECT_FLOAT_EQ(glyph.style.outlineWidth, 3);
    EXPECT_EQ(glyph.style.shadowOffset, glm::vec2(0, -4));
    // As with shapes, the softness is half the blur in pixels: 4 units are 8 pixels, so 4.
    EXPECT_FLOAT_EQ(glyph.style.shadowSoftness, 4);

    // An unknown name gives no sprite and puts the quoted name in the error text.
    EXPECT_FALSE(iconSprite("no_such_icon", error));
    EXPECT_NE(error.find("'no_such_icon'"), std::string::npos);
}

TEST_F(Look, TextCarriesItsFaceAndEffectsInPixels) {
    doubleScale();
    Text& t = text("Title", {0, 0}, {300, 60}, "WELL DONE");
    t.fontSize = 30;
    t.font = {"Dosis", FontWeight::Light};
    t.outline = Outline{2, {0.5f, 0, 0, 1}};
    t.shadow = Shadow{{1, -3}, 6, 1, {0, 0, 0, 0.4f}};
    t.color = {1, 1, 1, 0.5f};
    draw();
    ASSERT_EQ(painter.labels.size(), 1u);
    const TextStyle& s = painter.labels[0].style;
    EXPECT_EQ(s.face, (FontFace{"Dosis", FontWeight::Light}));
    EXPECT_FLOAT_EQ(s.size, 60);
    // Lengths double with the canvas scale: the outline goes from 2 to 4 and the spread from 1 to
    // 2. Alphas multiply instead, so the shadow's 0.4 at the text's 0.5 becomes 0.2.
    EXPECT_FLOAT_EQ(s.outlineWidth, 4);
    EXPECT_EQ(s.outlineColour, glm::vec4(0.5f, 0, 0, 0.5f)) << "effects share the text's alpha";
    EXPECT_EQ(s.shadowOffset, glm::vec2(2, -6));
    EXPECT_FLOAT_EQ(s.shadowSoftness, 6);
    EXPECT_FLOAT_EQ(s.shadowSpread, 2);
    EXPECT_FLOAT_EQ(s.shadowColour.a, 0.2f);
}

TEST_F(Look, CanvasGroupsFadeLockAndLetThePointerThrough) {
    Image& under = image("Under", canvas.gameObject(), {0, 0}, {200, 200});
    RectTransform& screen = element("Screen", canvas.gameObject(), {0, 0}, {200, 200});
    CanvasGroup& outer = screen.gameObject().addComponent<CanvasGroup>();
    Button& b = button("B", screen.gameObject(), {0, 0}, {100, 100});
    CanvasGroup& inner = b.gameObject().addComponent<CanvasGroup>();
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });

    outer.setAlpha(0.5f);
    // Sets the alpha through the channel name that animation curves use, and returns true for a
    // channel the group knows.
    EXPECT_TRUE(inner.setAnimatedValue("alpha", 0.5f));
    draw();
    ASSERT_EQ(painter.quads.size(), 2u);
    EXPECT_FLOAT_EQ(painter.quads[0].colour.a, 1.0f);
    // Nested groups multiply: 0.5 * 0.5 = 0.25. The image outside both groups stays at 1.
    EXPECT_FLOAT_EQ(painter.quads[1].colour.a, 0.25f);
    inner.setAlpha(0);
    draw();
    EXPECT_EQ(painter.quads.size(), 1u) << "nothing to draw at alpha 0";
    tap({50, 50});
    EXPECT_EQ(clicks, 1) << "a transparent group still takes clicks";

    // Turning off the outer group locks the button below it, although the inner group is still
    // interactable.
    outer.interactable = false;
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(EventSystem::raycast({50, 50}), &b.gameObject()) << "but still blocks the world";

    // The ray now passes the whole subtree and hits the image drawn before it.
    outer.blocksRaycasts = false;
    EXPECT_EQ(EventSystem::raycast({50, 50}), &under.gameObject());
    // Disabling the component lifts both of its restrictions at once, so the button is hit and
    // clickable again even though those flags are still false.
    outer.setEnabled(false);
    tap({50, 50});
    EXPECT_EQ(clicks, 2) << "a switched-off group does nothing";
}

TEST_F(Look, PressedButtonDrawsSmallerAroundItsCentreButKeepsItsHitArea) {
    Button& b = button("B", canvas.gameObject(), {100, 100}, {200, 100});
    // Without a fade the pressed look is complete after one frame.
    b.fadeDuration = 0;
    b.pressedScale = 0.9f;
    Image& icon = image("Icon", b.gameObject(), {0, 0}, {20, 20});
    int clicks = 0;
    b.onClick.add([&] { ++clicks; });
    // The point lies inside the button's rectangle, which ends at (300, 200), but outside the
    // shrunken drawing, which ends at (290, 195).
    input->press({295, 195});  // near the corner
    eng.frame();
    draw();
    ASSERT_EQ(painter.quads.size(), 2u);
    // The centre is (200, 150) and the half size (100, 50) becomes (90, 45).
    EXPECT_EQ(painter.quads[0].min, glm::vec2(110, 105));
    EXPECT_EQ(painter.quads[0].max, glm::vec2(290, 195));
    EXPECT_EQ(painter.quads[1].min, glm::vec2(110, 105)) << "children shrink with the button";
    // The icon scales around the button's centre, not its own: its far corner (120, 120) goes to
    // 200 - 80 * 0.9 = 128 and 150 - 30 * 0.9 = 123. Its screenRect() below stays unscaled.
    EXPECT_EQ(painter.quads[1].max, glm::vec2(128, 123));
    EXPECT_EQ(icon.gameObject().getComponent<RectTransform>()->screenRect().max,
              glm::vec2(120, 120));
    input->release();  // over the button's rectangle, outside what is drawn now
    eng.frame();
    EXPECT_EQ(clicks, 1);
    draw();
    EXPECT_EQ(painter.quads[0].max, glm::vec2(300, 200));
}

TEST_F(Look, ButtonLookEasesToItsStateInRealTime) {
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    b.fadeDuration = 0.1f;  // three frames of 1/30 s
    b.pressedColor = {0.4f, 0.4f, 0.4f, 1};
    b.pressedScale = 0.7f;
    Image& look = *b.image();
    input->press({50, 50});
    eng.frame();
    // The easing is linear: a third of the way from 1 to 0.4 is 0.8, and the scale goes a third of
    // the way from 1 to 0.7, which is 0.9.
    EXPECT_NEAR(look.tint().r, 0.8f, 1e-4f);
    EXPECT_NEAR(b.drawScale(), 0.9f, 1e-4f);
    eng.frame();
    eng.frame();
    EXPECT_NEAR(look.tint().r, 0.4f, 1e-6f);
    EXPECT_NEAR(b.drawScale(), 0.7f, 1e-6f);
    eng.frame();
    EXPECT_NEAR(look.tint().r, 0.4f, 1e-6f) << "and stays there";
    input->release();
    eng.frame();
    // One frame into the way back, the tint has risen by a third of 0.6.
    EXPECT_NEAR(look.tint().r, 0.6f, 1e-4f);
    b.gameObject().setActive(false);  // switched off mid-way: the state's look at once
    b.gameObject().setActive(true);
    EXPECT_EQ(look.tint(), b.normalColor);
    EXPECT_FLOAT_EQ(b.drawScale(), 1.0f);
}

TEST_F(Look, DisabledButtonDrawsItsWholeSubtreeInGreys) {
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    b.fadeDuration = 0;
    // A white disabled tint changes nothing by itself, so any grey below comes from
    // greyWhenDisabled.
    b.disabledColor = glm::vec4(1);
    b.image()->color = {0.2f, 0.8f, 0.4f, 1};
    Text& caption = text("Label", {0, 0}, {100, 100}, "GO");
    // The label has to be below the button, since greying applies to the button's subtree.
    caption.gameObject().setParent(&b.gameObject(), false);
    caption.color = {1, 0.9f, 0, 1};
    // Exact comparison works because greying writes one luminance value to all three channels.
    const auto isGrey = [](glm::vec4 c) { return c.r == c.g && c.g == c.b; };
    draw();
    EXPECT_FALSE(isGrey(painter.quads[0].colour));
    b.setInteractable(false);
    draw();
    EXPECT_TRUE(isGrey(painter.quads[0].colour));
    EXPECT_TRUE(isGrey(painter.labels[0].colour));
    EXPECT_NEAR(painter.quads[0].colour.r, 0.2f * 0.299f + 0.8f * 0.587f + 0.4f * 0.114f, 1e-5f);
    b.greyWhenDisabled = false;
    // Switching on and off again takes the button through a new change to disabled with the flag
    // cleared, and its own colour comes back.
    b.setInteractable(true);
    b.setInteractable(false);
    draw();
    EXPECT_EQ(painter.quads[0].colour, glm::vec4(0.2f, 0.8f, 0.4f, 1));
}

TEST_F(Look, PointerClicksAskTheGameToPlayTheButtonsSound) {
    Button& b = button("B", canvas.gameObject(), {0, 0}, {100, 100});
    tap({50, 50});  // no player installed, no sound named: silent
    b.clickSound = "Button_Positive";
    tap({50, 50});
    std::vector<std::string> played;
    events->setClickSoundPlayer([&](std::string_view name) { played.emplace_back(name); });
    tap({50, 50});
    // Of the three taps only the last had both a sound name and a player, so there is one entry.
    EXPECT_EQ(played, (std::vector<std::string>{"Button_Positive"}));
    b.click();  // from code: no sound
    b.setInteractable(false);
    tap({50, 50});
    input->press({50, 50});
    input->moveTo({150, 150});
    input->release();
    eng.frame();
    EXPECT_EQ(played.size(), 1u);
}

// A screen's show animation, as a template would hold it: the whole screen fades in while
// its panel slides up and grows, driven by the animation player on UI channels.
TEST_F(Look, AnimationClipsSlideScaleAndFadeAScreen) {
    eng.addModule(std::make_unique<AnimationModule>());
    RectTransform& screen = element("Screen", canvas.gameObject(), {0, 0}, {600, 960});
    CanvasGroup& group = screen.gameObject().addComponent<CanvasGroup>();
    image("Panel", screen.gameObject(), {100, 300}, {400, 300});
    std::string error;
    // A curve without a path drives the object that holds the Animator, and "Panel" is looked up
    // below it. Only the y channel of the position is animated, so x stays at 100.
    const auto controller = AnimatorController::fromJson(nlohmann::json::parse(R"({
      "layers": [{"states": [{"name": "Show", "clip": {"curves": [
        {"component": "CanvasGroup", "channel": "alpha", "keys": [[0, 0], [0.3, 1]]},
        {"path": "Panel", "component": "RectTransform", "channel": "anchoredPosition.y",
         "keys": [[0, 0], [0.3, 300]]},
        {"path": "Panel", "component": "RectTransform", "channel": "scale",
         "keys": [[0, 0.5], [0.3, 1]]}]}}]}]})"),
                                                         error);
    ASSERT_TRUE(controller) << error;
    screen.gameObject().addComponent<Animator>().setController(controller);
    for (int f = 0; f < 5; ++f) eng.frame();  // 1/6 s of the 0.3 s clip
    draw();
    ASSERT_EQ(painter.quads.size(), 1u);
    // At 1/30 s a frame, five frames reach (1/6) / 0.3 = 5/9 of the clip, with linear
    // interpolation between the keys.
    EXPECT_NEAR(group.alpha(), 5.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(painter.quads[0].colour.a, 5.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(painter.quads[0].min.y, 300 * 5.0f / 9.0f, 1e-3f);
    // The scale is 0.5 + 0.5 * 5/9 = 7/9 here, so the panel is about 311 wide. It grows from its
    // lower-left corner, so the scale does not disturb the y check above.
    EXPECT_NEAR(painter.quads[0].max.x - painter.quads[0].min.x, 400 * (0.5f + 0.5f * 5.0f / 9.0f),
                1e-3f);
    // Fifteen frames are 0.5 s, past the clip's end, where the last keys hold.
    for (int f = 0; f < 10; ++f) eng.frame();
    draw();
    EXPECT_FLOAT_EQ(painter.quads[0].colour.a, 1);
    EXPECT_EQ(painter.quads[0].min, glm::vec2(100, 300));
    EXPECT_EQ(painter.quads[0].max, glm::vec2(500, 600));
}

}  // namespace

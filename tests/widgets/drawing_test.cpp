/*
 * Checks what a canvas hands to its painter. Each test builds elements on the fixture's canvas,
 * lets drawOverlay() walk them and compares the quads or labels that the recording painter
 * collected. The recorder keeps adding to its lists, so it has to be cleared before a second
 * drawing, either by onlyQuad() or by hand. Positions are in pixels with y growing upwards, so a
 * quad's min is its bottom-left corner.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/widgets/rect_mask.h"
#include "platform/widgets/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Makes a sprite on an opaque white picture of w by h pixels. rect is x, y, width and height in
// pixels of that picture, not a pair of corners.
std::shared_ptr<Sprite> makeSprite(int w, int h, glm::vec4 rect, glm::vec4 border = glm::vec4(0)) {
    auto image = std::make_shared<ImageData>();
    image->width = w;
    image->height = h;
    // Four bytes a pixel; the sizes are widened before they are multiplied, so the product is not
    // limited to int.
    image->rgba.assign(size_t(w) * size_t(h) * 4, 255);
    auto s = std::make_shared<Sprite>();
    s->name = "Test";
    s->image = image;
    s->rect = rect;
    s->border = border;
    return s;
}

class Drawing : public UiTest {
  protected:
    // Runs while the fixture is constructed, after the UiTest part but before any SetUp(), so
    // makeCanvas() can rely only on what the base constructor has prepared.
    Canvas& canvas = makeCanvas();
    RecordingPainter painter;

    // Draws afresh and returns the quad by value, so a result kept by a test survives the next
    // clear. Use it only where exactly one quad is expected.
    RecordingPainter::Quad onlyQuad() {
        painter.clear();
        canvas.drawOverlay(painter);
        EXPECT_EQ(painter.quads.size(), 1u);
        // front() on an empty vector is undefined; after the failed expectation a default quad
        // lets the test run on.
        if (painter.quads.empty()) painter.quads.push_back({});
        return painter.quads.front();
    }
};

TEST_F(Drawing, SiblingOrderIsDrawingOrder) {
    const glm::vec4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, grey{.5f, .5f, .5f, 1};
    Image& a = image("A", canvas.gameObject(), {0, 0}, {10, 10}, red);
    image("B", canvas.gameObject(), {0, 0}, {10, 10}, green);
    Image& c = image("C", canvas.gameObject(), {0, 0}, {10, 10}, blue);
    image("C1", c.gameObject(), {0, 0}, {5, 5}, grey);
    auto colours = [&] {
        painter.clear();
        canvas.drawOverlay(painter);
        std::vector<glm::vec4> out;
        for (const auto& q : painter.quads) out.push_back(q.colour);
        return out;
    };
    // The walk goes depth first: a child is drawn after its parent and before the parent's next
    // sibling.
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{red, green, blue, grey}));
    a.gameObject().setAsLastSibling();
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{green, blue, grey, red}));
    // Switching off C's object takes its child C1 out of the drawing as well.
    c.gameObject().setActive(false);
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{green, red}));
    // Here the object stays active and only its image component is off, which is enough to drop
    // the quad.
    a.setEnabled(false);
    EXPECT_EQ(colours(), (std::vector<glm::vec4>{green}));
}

TEST_F(Drawing, FillAmountReachesThePainterForFilledImages) {
    Image& bar = image("Bar", canvas.gameObject(), {100, 200}, {200, 20});
    bar.sprite = makeSprite(64, 8, {0, 0, 64, 8});
    bar.setFillAmount(0.25f);
    EXPECT_FLOAT_EQ(onlyQuad().fill, 1.0f);  // a Simple image ignores the fill
    bar.type = Image::Type::Filled;
    const auto& q = onlyQuad();
    // The quad keeps its full width, 100 to 300, and carries the 0.25 beside it; cutting it to
    // size is left to the painter.
    EXPECT_FLOAT_EQ(q.fill, 0.25f);
    EXPECT_EQ(q.min, glm::vec2(100, 200));
    EXPECT_EQ(q.max, glm::vec2(300, 220));
    EXPECT_EQ(q.image, bar.sprite->image.get());

    EXPECT_TRUE(bar.setAnimatedValue("fillAmount", 0.6f));
    EXPECT_FLOAT_EQ(onlyQuad().fill, 0.6f);
    bar.setFillAmount(0.9f + 0.2f);  // kept within 0..1
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    // An empty bar yields no quad at all, so onlyQuad(), which expects one, cannot be used here.
    bar.setFillAmount(0.0f);
    painter.clear();
    canvas.drawOverlay(painter);
    EXPECT_TRUE(painter.quads.empty());
}

TEST_F(Drawing, ColourTimesTintAndAnimatedChannels) {
    Image& img = image("I", canvas.gameObject(), {0, 0}, {10, 10}, {1, 0.5f, 1, 1});
    img.setTint({0.5f, 1, 1, 0.5f});
    // Colour and tint multiply channel by channel: 1 x 0.5, 0.5 x 1, 1 x 1 and 1 x 0.5.
    EXPECT_EQ(onlyQuad().colour, glm::vec4(0.5f, 0.5f, 1, 0.5f));
    EXPECT_TRUE(img.setAnimatedValue("color.b", 0.0f));
    EXPECT_TRUE(img.setAnimatedValue("color.a", 0.5f));
    EXPECT_FALSE(img.setAnimatedValue("colour.q", 1.0f));
    // Animation writes the image's own colour and the tint still applies on top, so alpha is 0.5 x
    // 0.5 = 0.25. The unknown channel name was refused and changed nothing.
    EXPECT_EQ(onlyQuad().colour, glm::vec4(0.5f, 0.5f, 0, 0.25f));

    RectTransform& rt = *img.gameObject().getComponent<RectTransform>();
    EXPECT_TRUE(rt.setAnimatedValue("anchoredPosition.x", 40));
    EXPECT_TRUE(rt.setAnimatedValue("anchoredPosition.y", 30));
    EXPECT_TRUE(rt.setAnimatedValue("scale", 2));
    EXPECT_FALSE(rt.setAnimatedValue("rotation", 2));
    // Scaling works about the pivot, here the bottom-left corner: min stays at (40, 30) while the
    // 10 pixel sides grow to 20.
    EXPECT_EQ(onlyQuad().min, glm::vec2(40, 30));
    EXPECT_EQ(onlyQuad().max, glm::vec2(60, 50));
}

TEST_F(Drawing, SpriteRectBecomesUvAndPreserveAspectKeepsThePivot) {
    Image& img = image("I", canvas.gameObject(), {100, 100}, {100, 100});
    img.sprite = makeSprite(400, 200, {100, 50, 200, 100});
    // 100/400, 50/200, 300/400 and 150/200: the two corners of the rect as fractions of the whole
    // picture.
    EXPECT_EQ(onlyQuad().uv, glm::vec4(0.25f, 0.25f, 0.75f, 0.75f));
    // The sprite is twice as wide as high, so in the 100 by 100 element it becomes 100 by 50.
    img.preserveAspect = true;
    const auto& q = onlyQuad();  // pivot at the bottom-left: the picture sits at the bottom
    EXPECT_EQ(q.min, glm::vec2(100, 100));
    EXPECT_EQ(q.max, glm::vec2(200, 150));
    img.gameObject().getComponent<RectTransform>()->setPivot({0.5f, 0.5f});
    // With the pivot in the middle the element covers 50 to 150 both ways, and the 50 pixel high
    // picture is centred in it, from 75 to 125.
    EXPECT_EQ(onlyQuad().min, glm::vec2(50, 75));
    EXPECT_EQ(onlyQuad().max, glm::vec2(150, 125));
}

TEST_F(Drawing, SlicedImageKeepsItsBorderUnscaled) {
    Image& img = image("Panel", canvas.gameObject(), {0, 0}, {100, 60});
    img.sprite = makeSprite(32, 32, {0, 0, 32, 32}, {8, 4, 8, 4});
    img.type = Image::Type::Sliced;
    canvas.drawOverlay(painter);
    // Three rows of three, starting at the bottom-left: index 0 is that corner, 4 the centre and 8
    // the top-right corner.
    ASSERT_EQ(painter.quads.size(), 9u);
    const auto& corner = painter.quads[0];
    EXPECT_EQ(corner.min, glm::vec2(0, 0));
    EXPECT_EQ(corner.max, glm::vec2(8, 4));
    // The border takes as many screen pixels as sprite pixels, 8 by 4, which is 8/32 and 4/32 of
    // the picture.
    EXPECT_EQ(corner.uv, glm::vec4(0, 0, 0.25f, 0.125f));
    const auto& centre = painter.quads[4];
    EXPECT_EQ(centre.min, glm::vec2(8, 4));
    // The centre takes up what the borders leave: 100 - 8 = 92 and 60 - 4 = 56.
    EXPECT_EQ(centre.max, glm::vec2(92, 56));
    EXPECT_EQ(centre.uv, glm::vec4(0.25f, 0.125f, 0.75f, 0.875f));
    EXPECT_EQ(painter.quads[8].max, glm::vec2(100, 60));

    // Narrower than both borders: they shrink to share the width.
    img.gameObject().getComponent<RectTransform>()->setSizeDelta({8, 60});
    painter.clear();
    canvas.drawOverlay(painter);
    // The two borders want 16 pixels and only 8 are there, so each is halved to 4.
    EXPECT_EQ(painter.quads[0].max.x, 4.0f);
}

TEST_F(Drawing, MaskCutsDrawingAndTrimsUv) {
    RectTransform& view = element("View", canvas.gameObject(), {100, 100}, {100, 100});
    view.gameObject().addComponent<RectMask>();
    image("Inside", view.gameObject(), {10, 10}, {20, 20});
    Image& half = image("Half", view.gameObject(), {50, 0}, {100, 100});
    image("Outside", view.gameObject(), {200, 0}, {50, 50});
    half.sprite = makeSprite(10, 10, {0, 0, 10, 10});
    half.type = Image::Type::Filled;
    half.setFillAmount(0.8f);
    canvas.drawOverlay(painter);
    // The view covers 100 to 200. "Outside" starts at x 300 and gives no quad; "Half" reaches from
    // 150 to 250 and is cut.
    ASSERT_EQ(painter.quads.size(), 2u);
    EXPECT_EQ(painter.quads[0].min, glm::vec2(110, 110));
    EXPECT_EQ(painter.quads[0].max, glm::vec2(130, 130));
    // 80 of the 100 pixels are filled; the mask keeps the 50 inside it.
    const auto& cut = painter.quads[1];
    EXPECT_EQ(cut.min, glm::vec2(150, 100));
    EXPECT_EQ(cut.max, glm::vec2(200, 200));
    // All 50 remaining pixels lie within the filled 80, so the cut quad is full, and it shows the
    // first 50/100 of the sprite.
    EXPECT_FLOAT_EQ(cut.fill, 1.0f);
    EXPECT_NEAR(cut.uv.x, 0.0f, 1e-6f);
    EXPECT_NEAR(cut.uv.z, 0.5f, 1e-6f);
}

TEST_F(Drawing, TextAlignsAndWrapsItsLines) {
    auto& label =
        element("Label", canvas.gameObject(), {0, 0}, {100, 100}).gameObject().addComponent<Text>();
    // A line holds 10 characters. "aaaa bbbbbb" would need 11, so it breaks after "aaaa", while
    // "bbbbbb cc" needs 9 and fits.
    label.text = "aaaa bbbbbb cc\n\nd";
    label.fontSize = 20;  // 10 pixels a character
    label.align = TextAlign::Right;
    label.verticalAlign = Text::VerticalAlign::Middle;
    label.color = {1, 1, 0, 1};
    canvas.drawOverlay(painter);
    // Lines "aaaa", "bbbbbb cc", "" (not drawn) and "d", 20 high, centred in 100.
    ASSERT_EQ(painter.labels.size(), 3u);
    EXPECT_EQ(painter.labels[0].text, "aaaa");
    EXPECT_EQ(painter.labels[1].text, "bbbbbb cc");
    EXPECT_EQ(painter.labels[2].text, "d");
    // The blank line still takes its height: four lines make 80 pixels, which centred in 100 run
    // from 90 down to 10. The first label therefore covers 70 to 90, and the last one starts at
    // 10.
    EXPECT_EQ(painter.labels[0].min, glm::vec2(0, 70));
    // A label spans the element's whole width; the alignment is passed on for the painter to
    // apply.
    EXPECT_EQ(painter.labels[0].max, glm::vec2(100, 90));
    EXPECT_EQ(painter.labels[2].min.y, 10.0f);
    EXPECT_EQ(painter.labels[0].align, TextAlign::Right);
    EXPECT_FLOAT_EQ(painter.labels[0].fontSize, 20.0f);

    // Without wrapping only the line breaks in the text itself divide it, so two labels remain,
    // the blank line again left out.
    label.wrap = false;
    label.verticalAlign = Text::VerticalAlign::Upper;
    label.transform().setLocalScale(glm::vec3(0.5f));
    painter.clear();
    canvas.drawOverlay(painter);
    ASSERT_EQ(painter.labels.size(), 2u);
    EXPECT_EQ(painter.labels[0].text, "aaaa bbbbbb cc");
    // Scale 0.5 halves the font from 20 to 10 and brings the top edge from 100 down to 50.
    EXPECT_FLOAT_EQ(painter.labels[0].fontSize, 10.0f);
    EXPECT_EQ(painter.labels[0].max.y, 50.0f);
}

TEST_F(Drawing, TextIsLaidOutAgainWhenItsTextOrRectangleChanges) {
    auto& rect = element("Label", canvas.gameObject(), {0, 0}, {100, 100});
    auto& label = rect.gameObject().addComponent<Text>();
    label.text = "aaaa bbbb";
    label.fontSize = 20;  // 10 pixels a character
    const auto lines = [&] {
        painter.clear();
        canvas.drawOverlay(painter);
        std::vector<std::string> out;
        for (const auto& l : painter.labels) out.push_back(l.text);
        return out;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa bbbb"}));
    // Taken after the first drawing, so any measuring during the second would raise the count.
    const int measured = painter.measures;
    EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa bbbb"}));
    EXPECT_EQ(painter.measures, measured) << "an unchanged label is not measured again";

    label.setText("aaaa bbbb cccc");
    EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa bbbb", "cccc"}));
    // 50 pixels hold 5 characters, so every word gets its own line.
    rect.setSizeDelta({50, 100});
    EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa", "bbbb", "cccc"}));
    // A plain write to the field must be noticed too: at 5 pixels a character "aaaa bbbb" needs 45
    // of the 50.
    label.fontSize = 10;
    EXPECT_EQ(lines(), (std::vector<std::string>{"aaaa bbbb", "cccc"}));
}

}  // namespace

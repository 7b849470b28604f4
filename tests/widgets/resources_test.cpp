/*
 * Checks how images, sprites, sprite sets and JSON templates load from disk and turn into widgets.
 * A test writes PNG and JSON files under a scratch root, loads them through Resources, and for
 * templates calls instantiate() and inspects the components that come out. Failures are judged by
 * the error lines the fixture gathers from the log as well as by null results. The resource root
 * and the log sink are set through global calls, so the fixture installs both before a test body
 * runs and replaces them afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/widgets/canvas_group.h"
#include "platform/widgets/icon_names.h"
#include "platform/widgets/linear_layout_group.h"
#include "platform/widgets/rect_mask.h"
#include "platform/widgets/scroll_rect.h"
#include "platform/widgets/sprite_set.h"
#include "platform/widgets/text.h"
#include "ui_fixture.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace engine;

namespace {

// A scratch resource root with PNG files and sprite descriptions.
class UiResources : public UiTest {
  protected:
    UiResources() {
        // The process id and the test name keep test processes running side by side, and
        // successive tests within one process, out of each other's folders.
        root = std::filesystem::temp_directory_path() /
               ("glimmet-widgets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
        Resources::setRoot(root);
        setLogSink([this](LogLevel level, std::string_view line) {
            // Only error lines are kept, so a check that errors is empty still passes when
            // something logs at another level. The line is a view and is copied into the vector.
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~UiResources() override {
        // The sink goes first because its lambda holds this: a line logged after the fixture is
        // gone would write to a destroyed vector.
        setLogSink({});
        Resources::setRoot("content/resources");
        // Deletes the whole scratch tree, so root must never be pointed at a folder with real
        // content.
        std::filesystem::remove_all(root);
    }
    // Takes the path without its extension, the same form that Resources::load gets, and adds
    // ".png" itself. Missing parent folders are created first, since the PNG writer only opens the
    // file.
    void png(const std::string& path, int w, int h) {
        std::filesystem::create_directories((root / path).parent_path());
        // Each of the four channels is 200, alpha included, so a test can check any byte without
        // working out its position. A 16 x 8 image takes 16 * 8 * 4 = 512 bytes.
        std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4, 200);
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs the
        // function to return void. The last argument is the row stride in bytes: four per pixel
        // with no padding.
        ASSERT_TRUE(
            stbi_write_png((root / (path + ".png")).c_str(), w, h, 4, pixels.data(), w * 4));
    }
    // Unlike png(), this takes the file name with its extension. An existing file is replaced,
    // which lets one test write the same path repeatedly.
    void text(const std::string& file, const std::string& body) {
        std::filesystem::create_directories((root / file).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load on the next line sees the full body.
        std::ofstream(root / file) << body;
    }

    std::filesystem::path root;
    // In the order they were logged. Tests compare the exact count, so an error reported twice
    // fails as surely as one not reported.
    std::vector<std::string> errors;
};

TEST_F(UiResources, LoadedImagesDecodeTheirPixelsOnlyWhileNeeded) {
    png("Sprites/Icons/Gem", 16, 8);
    const auto gem = Resources::load<ImageData>("Sprites/Icons/Gem");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->width, 16);
    EXPECT_EQ(gem->height, 8);
    // The size is already known here while the pixel buffer is still empty, so loading must not
    // fill rgba.
    EXPECT_TRUE(gem->rgba.empty()) << "decoded before anything asked for the pixels";
    // The second round shows that pixels() can fill the buffer again after dropPixels() has
    // emptied it.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t>& px = gem->pixels();
        ASSERT_EQ(px.size(), size_t(16 * 8 * 4));
        // Byte 5 is the green channel of the second pixel, at four bytes per pixel.
        EXPECT_EQ(px[5], 200);
        gem->dropPixels();
        EXPECT_TRUE(gem->rgba.empty());
    }

    // An image made in memory has nothing to decode from: it keeps its pixels.
    ImageData made;
    made.width = made.height = 1;
    made.rgba = {1, 2, 3, 4};
    made.dropPixels();
    EXPECT_EQ(made.pixels(), (std::vector<uint8_t>{1, 2, 3, 4}));

    // A file whose header reads but whose body is cut: no pixels, one error however often
    // they are asked for.
    png("Sprites/Cut", 64, 64);
    std::string bytes;
    {
        // The inner scope closes the reader before the same file is opened again for truncation.
        std::ifstream in(root / "Sprites/Cut.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together. Keeping
    // 60 therefore leaves the size readable, so the load succeeds, but cuts off most of the
    // compressed pixel data, so the decode fails.
    std::ofstream(root / "Sprites/Cut.png", std::ios::binary | std::ios::trunc)
        << bytes.substr(0, 60);
    const auto cut = Resources::load<ImageData>("Sprites/Cut");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->pixels().empty());
    EXPECT_TRUE(cut->pixels().empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(UiResources, SpritesLoadFromImagesAndDescriptions) {
    png("Sprites/Icons/Gem", 16, 8);
    const auto gem = Resources::load<Sprite>("Sprites/Icons/Gem");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->name, "Gem");
    // With no description the sprite covers the whole image. The rect is x, y, width, height in
    // pixels, not two corners.
    EXPECT_EQ(gem->rect, glm::vec4(0, 0, 16, 8));
    EXPECT_FALSE(gem->hasBorder());
    // The sprite refers to the same image that a direct load returns, rather than holding a second
    // one.
    EXPECT_EQ(gem->image, Resources::load<ImageData>("Sprites/Icons/Gem"));

    // A description beside the image adds a border; one elsewhere cuts a part of a sheet.
    png("Sprites/Panel", 32, 32);
    // No "image" key is given, so the PNG at the same path is used, and the rect left out falls
    // back to the full 32 x 32.
    text("Sprites/Panel.sprite.json", R"({"border": [8, 8, 8, 8]})");
    const auto panel = Resources::load<Sprite>("Sprites/Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border, glm::vec4(8));
    EXPECT_EQ(panel->rect, glm::vec4(0, 0, 32, 32));

    png("Sprites/Sheet", 64, 32);
    text("Sprites/Star.sprite.json", R"({"image": "Sprites/Sheet", "rect": [32, 0, 32, 16]})");
    const auto star = Resources::load<Sprite>("Sprites/Star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->name, "Star");
    // The uv holds two corners as fractions of the 64 x 32 sheet: 32/64 = 0.5 and 0 for the first,
    // (32 + 32)/64 = 1 and 16/32 = 0.5 for the second.
    EXPECT_EQ(star->uv(), glm::vec4(0.5f, 0, 1, 0.5f));

    // The cut would end at x = 40 + 32 = 72 on a sheet 64 wide, so the sprite is refused as a
    // whole instead of being clipped.
    text("Sprites/Bad.sprite.json", R"({"image": "Sprites/Sheet", "rect": [40, 0, 32, 16]})");
    EXPECT_FALSE(Resources::load<Sprite>("Sprites/Bad"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("outside the image"), std::string::npos);
    EXPECT_FALSE(Resources::load<Sprite>("Sprites/Missing"));
    EXPECT_EQ(errors.size(), 1u);  // a missing sprite is the caller's business
}

TEST_F(UiResources, SpriteSetFindsSpritesByExactName) {
    png("Sprites/Icons/Boots", 4, 4);
    png("Sprites/Icons/Alpha", 4, 4);
    // Alpha now has both an image and a description, yet it must count as one sprite, with the
    // border taken from the description.
    text("Sprites/Icons/Alpha.sprite.json", R"({"border": [1, 1, 1, 1]})");
    text("Sprites/Icons/readme.txt", "not a sprite");
    png("Sprites/Gem", 4, 4);
    SpriteSet& set = scene().createObject("Resources").addComponent<SpriteSet>();
    set.add(Resources::load<Sprite>("Sprites/Gem"));
    // Two are added, Alpha and Boots; the text file is passed over without an error.
    EXPECT_EQ(set.addFolder("Sprites/Icons"), 2u);
    ASSERT_EQ(set.sprites().size(), 3u);
    // Index 0 is the Gem added by hand, and the folder's sprites follow it by name: Alpha comes
    // before Boots although Boots was written first.
    EXPECT_EQ(set.sprites()[1]->name, "Alpha");
    EXPECT_TRUE(set.sprites()[1]->hasBorder());
    EXPECT_EQ(set.sprites()[2]->name, "Boots");
    EXPECT_EQ(set.find("Boots"), set.sprites()[2]);
    EXPECT_EQ(set.find("boots"), nullptr);
    EXPECT_TRUE(errors.empty());
    // The set already has a Boots from the folder, and find() goes by name, so a second one is
    // reported as an error.
    set.add(Resources::load<Sprite>("Sprites/Icons/Boots"));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(UiResources, TemplatesDeclareAWholeScreen) {
    png("Sprites/Gem", 8, 8);
    png("Sprites/Icons/Shoe", 8, 8);
    // A "ref" is a path from the template's root object: "" is the root itself and
    // "Scroll/Content" a descendant. The ScrollRect names its content before that child appears in
    // the text, so references must resolve whatever the order of the declarations.
    text("Prefabs/UI/Pause.json", R"({
      "name": "UI",
      "components": [{"type": "Canvas", "matchWidthOrHeight": 0.5, "sortOrder": 3},
                     {"type": "SpriteSet", "sprites": ["Sprites/Gem"], "folder": "Sprites/Icons"}],
      "children": [
        {"name": "Resume",
         "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [10, 20], "sizeDelta": [200, 80]},
           {"type": "Image", "sprite": "Sprites/Gem", "color": [1, 1, 1, 0.5]},
           {"type": "Button", "transition": "SpriteSwap", "pressedSprite": "Sprites/Gem",
            "onClick": [{"target": {"ref": ""}, "call": "Resume"}]}],
         "children": [
           {"name": "Label",
            "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Text", "text": "RESUME", "fontSize": 30, "alignment": "MiddleCenter"}]}]},
        {"name": "Bar",
         "components": [
           {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [300, 20]},
           {"type": "Image", "imageType": "Filled", "fillAmount": 0.3}]},
        {"name": "Scroll",
         "components": [
           {"type": "RectTransform", "sizeDelta": [400, 200]},
           {"type": "RectMask"},
           {"type": "Image", "raycastTarget": true},
           {"type": "ScrollRect", "content": {"ref": "Scroll/Content"}, "vertical": false,
            "movementType": "Clamped", "decelerationRate": 0.2}],
         "children": [
           {"name": "Content",
            "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5]},
              {"type": "HorizontalLayoutGroup", "spacing": 10, "padding": [5, 5, 0, 0],
               "childAlignment": "MiddleLeft", "fitWidth": true}],
            "children": [
              {"name": "Tile", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}]},
              {"name": "Tile", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}]}]}]}]
    })");
    const auto t = Resources::load<Template>("Prefabs/UI/Pause");
    ASSERT_TRUE(t);
    GameObject* ui = instantiate(*t);
    // On failure the first logged error is printed, which tells where in the template the build
    // stopped.
    ASSERT_TRUE(ui) << (errors.empty() ? "" : errors[0]);

    Canvas& canvas = *ui->getComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas.matchWidthOrHeight, 0.5f);
    EXPECT_EQ(canvas.overlayOrder(), 3);
    // One sprite comes from the "sprites" list and one from "folder"; both keys may be used
    // together.
    ASSERT_EQ(ui->getComponent<SpriteSet>()->sprites().size(), 2u);
    EXPECT_TRUE(ui->getComponent<SpriteSet>()->find("Shoe"));

    Button& resume = *ui->find("Resume")->getComponent<Button>();
    EXPECT_EQ(resume.transition, Button::Transition::SpriteSwap);
    const Text& label = *ui->find("Resume/Label")->getComponent<Text>();
    EXPECT_EQ(label.text, "RESUME");
    // The single name "MiddleCenter" sets two fields, the vertical part first and the horizontal
    // part second.
    EXPECT_EQ(label.align, TextAlign::Center);
    EXPECT_EQ(label.verticalAlign, Text::VerticalAlign::Middle);
    const Image& bar = *ui->find("Bar")->getComponent<Image>();
    EXPECT_EQ(bar.type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.3f);
    const ScrollRect& scroll = *ui->find("Scroll")->getComponent<ScrollRect>();
    EXPECT_EQ(scroll.content.get(), ui->find("Scroll/Content")->getComponent<RectTransform>());
    EXPECT_EQ(scroll.movementType, ScrollRect::Movement::Clamped);
    EXPECT_FLOAT_EQ(scroll.decelerationRate, 0.2f);

    RecordingPainter painter;
    canvas.drawOverlay(painter);
    // Read after the draw, when the layout group has fitted its width: two tiles of 100, a spacing
    // of 10 and a padding of 5 on either side make 220.
    EXPECT_FLOAT_EQ(ui->find("Scroll/Content")->getComponent<RectTransform>()->rect().width(),
                    220.0f);
    ASSERT_EQ(painter.labels.size(), 1u);
    EXPECT_EQ(painter.labels[0].text, "RESUME");

    std::vector<std::string> calls;
    // The template gives onClick as a target and a call name, not as code. This dispatcher stands
    // at the end of that path and notes which object received which name.
    setBoundCallDispatcher([&](GameObject& target, std::string_view call) {
        calls.push_back(target.name() + "." + std::string(call));
        return true;
    });
    // The Resume button covers x from 10 to 210 and y from 20 to 100, so the point (50, 50) lands
    // on it.
    tap({50, 50});
    // The empty ref leads to the built root, not to the button, and instantiate() has added
    // "(Clone)" to its name.
    EXPECT_EQ(calls, (std::vector<std::string>{"UI(Clone).Resume"}));
}

TEST_F(UiResources, AnUnknownNameFailsTheBuild) {
    text("Prefabs/Bad.json", R"({"components": [{"type": "Text", "alignment": "Middle"}]})");
    // The load still gives a template; it is the build that returns null. "Middle" alone is no
    // alignment, since the names join a vertical and a horizontal part as in "MiddleCenter".
    EXPECT_EQ(instantiate(*Resources::load<Template>("Prefabs/Bad")), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("alignment: unknown name 'Middle'"), std::string::npos) << errors[0];
}

TEST_F(UiResources, LookFieldsReadFromATemplate) {
    // This sprite has an icon name and no image, so no PNG is written for it.
    text("Sprites/Icons/SoundOn.sprite.json", R"({"icon": "volume_up"})");
    text("Prefabs/UI/Menu.json", R"({
      "name": "Menu",
      "components": [{"type": "Canvas"},
                     {"type": "CanvasGroup", "alpha": 0.5, "interactable": false,
                      "blocksRaycasts": false}],
      "children": [
        {"name": "Sound",
         "components": [
           {"type": "RectTransform", "sizeDelta": [80, 80]},
           {"type": "Image", "color": "#ff8000", "topColor": "#ffffff80", "cornerRadius": 40,
            "border": {"width": 3}, "shadow": {"offset": [0, -6], "color": [0, 0, 0, 0.5]}},
           {"type": "Button", "fadeDuration": 0.2, "pressedScale": 0.9, "greyWhenDisabled": false,
            "clickSound": "Button_Positive", "pressedColor": "#cccccc",
            "pressedSprite": "Sprites/Icons/SoundOn"}],
         "children": [
           {"name": "Icon", "components": [{"type": "Image", "icon": "vibration",
                                            "imageType": "Filled", "fillStyle": "Shrink"}]},
           {"name": "Label", "components": [
             {"type": "Text", "text": "ON", "font": "Dosis", "fontWeight": "Medium",
              "outline": {"color": "#102040"}, "shadow": null}]}]}]
    })");
    GameObject* ui = instantiate(*Resources::load<Template>("Prefabs/UI/Menu"));
    ASSERT_TRUE(ui) << (errors.empty() ? "" : errors[0]);

    const CanvasGroup& group = *ui->getComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group.alpha(), 0.5f);
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);

    const Image& disc = *ui->find("Sound")->getComponent<Image>();
    // Each pair of hex digits is one channel over 255: ff is 1, 80 is 128/255 and 00 is 0. With
    // six digits alpha is 1.
    EXPECT_EQ(disc.color, glm::vec4(1, 128 / 255.0f, 0, 1));
    // Eight digits carry alpha in the last pair, here 80, or 128/255.
    EXPECT_EQ(disc.topColor, glm::vec4(1, 1, 1, 128 / 255.0f));
    EXPECT_FLOAT_EQ(disc.cornerRadius, 40);
    ASSERT_TRUE(disc.border && disc.shadow);
    EXPECT_FLOAT_EQ(disc.border->width, 3);
    EXPECT_EQ(disc.border->color, Outline{}.color) << "keys left out keep their defaults";
    EXPECT_EQ(disc.shadow->offset, glm::vec2(0, -6));
    EXPECT_FLOAT_EQ(disc.shadow->blur, Shadow{}.blur);

    const Button& sound = *ui->find("Sound")->getComponent<Button>();
    EXPECT_FLOAT_EQ(sound.fadeDuration, 0.2f);
    EXPECT_FLOAT_EQ(sound.pressedScale, 0.9f);
    EXPECT_FALSE(sound.greyWhenDisabled);
    EXPECT_EQ(sound.clickSound, "Button_Positive");
    // Hex cc is 204, and 204/255 is exactly 0.8.
    EXPECT_EQ(sound.pressedColor, glm::vec4(0.8f, 0.8f, 0.8f, 1));
    ASSERT_TRUE(sound.pressedSprite);
    EXPECT_TRUE(sound.pressedSprite->isIcon());
    EXPECT_EQ(sound.pressedSprite->glyph, *iconCodepoint("volume_up"));
    // The name comes from the description's file, not from the icon it shows.
    EXPECT_EQ(sound.pressedSprite->name, "SoundOn");

    const Image& icon = *ui->find("Sound/Icon")->getComponent<Image>();
    ASSERT_TRUE(icon.sprite);
    // The "icon" key on an Image yields a sprite directly, without any sprite file.
    EXPECT_EQ(icon.sprite->glyph, *iconCodepoint("vibration"));
    EXPECT_EQ(icon.fillStyle, Image::FillStyle::Shrink);

    const Text& label = *ui->find("Sound/Label")->getComponent<Text>();
    EXPECT_EQ(label.font, (FontFace{"Dosis", FontWeight::Medium}));
    ASSERT_TRUE(label.outline);
    EXPECT_FLOAT_EQ(label.outline->width, Outline{}.width);
    EXPECT_EQ(label.outline->color, glm::vec4(16 / 255.0f, 32 / 255.0f, 64 / 255.0f, 1));
    // A null in the template is accepted and means no shadow, where an object would have created
    // one.
    EXPECT_FALSE(label.shadow);
    EXPECT_TRUE(errors.empty());
}

TEST_F(UiResources, BadLookFieldsNameTheFileThePathAndTheKey) {
    struct Case {
        const char* component;
        // The end of the expected error: the path below the component, then the reason.
        const char* message;
    };
    // Each component has a single mistake, because the loop below expects exactly one error per
    // case. Among them, "#12345" has one hex digit too few, and true is not taken as a number.
    const Case cases[] = {
        {R"({"type": "Image", "icon": "volume_upp"})", "/icon: unknown icon 'volume_upp'"},
        {R"({"type": "Image", "color": "#12345"})", "/color: expected a colour"},
        {R"({"type": "Image", "topColor": "red"})", "/topColor: expected a colour"},
        {R"({"type": "Image", "shadow": {"blurr": 3}})", "/shadow/blurr: unknown key"},
        {R"({"type": "Image", "shadow": 3})", "/shadow: expected an object or null"},
        {R"({"type": "Image", "border": {"width": -1}})", "/border/width: must not be negative"},
        {R"({"type": "Image", "fillStyle": "Squeeze"})", "/fillStyle: unknown name 'Squeeze'"},
        {R"({"type": "Text", "fontWeight": "Heavy"})", "/fontWeight: unknown name 'Heavy'"},
        {R"({"type": "Text", "outline": {"width": "thick"}})", "/outline/width: expected a number"},
        {R"({"type": "Button", "pressedScale": "small"})", "/pressedScale: expected a number"},
        {R"({"type": "CanvasGroup", "alpha": true})", "/alpha: expected a number"},
    };
    for (const Case& c : cases) {
        // Drops the error of the case before, so that the count of one belongs to this case alone.
        errors.clear();
        // Placing the component in a child makes the reported path show nesting. The first case
        // must give "/children/0/components/0/icon: unknown icon 'volume_upp'".
        text("Prefabs/Bad.json", std::string(R"({"children": [{"name": "Panel", "components": [)") +
                                     c.component + "]}]}");
        // All cases reuse one path, so without this a load could return the template cached from
        // an earlier case.
        Resources::clearCache();
        EXPECT_EQ(instantiate(*Resources::load<Template>("Prefabs/Bad")), nullptr) << c.component;
        ASSERT_EQ(errors.size(), 1u) << c.component;
        EXPECT_NE(errors[0].find("template 'Prefabs/Bad'"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::string("/children/0/components/0") + c.message),
                  std::string::npos)
            << errors[0];
    }
    // A rect cuts a part out of an image, and an icon sprite has none, so the key is refused
    // rather than ignored.
    text("Sprites/Bad.sprite.json", R"({"icon": "volume_up", "rect": [0, 0, 1, 1]})");
    errors.clear();
    EXPECT_FALSE(Resources::load<Sprite>("Sprites/Bad"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"rect\" is not a field of an icon sprite"), std::string::npos)
        << errors[0];
}

}  // namespace

/*
 * Turns resource files into sprites. One loader serves both images and JSON descriptions and picks
 * the path by looking at the bytes. A description either names an icon, which becomes a font
 * character without an image, or starts as a sprite of the whole image whose fields are then
 * overridden. Failures return null with the reason in the error string, which is passed up
 * unchanged through the helpers.
 */
#include "platform/widgets/sprite.h"

#include <nlohmann/json.hpp>

#include "platform/resources/resources.h"
#include "platform/widgets/icon_names.h"

namespace engine {
namespace {

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An absent key counts as success and leaves out untouched, which is how defaults survive. On a
// bad element out may already be partly written, so the caller must drop the sprite.
bool readVec4(const nlohmann::json& desc, const char* key, glm::vec4& out, std::string& error) {
    const auto it = desc.find(key);
    if (it == desc.end()) return true;
    if (!it->is_array() || it->size() != 4) {
        error = std::string("\"") + key + "\" must be an array of 4 numbers";
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (!(*it)[size_t(i)].is_number()) {
            error = std::string("\"") + key + "\" must be an array of 4 numbers";
            return false;
        }
        out[i] = (*it)[size_t(i)].get<float>();
    }
    return true;
}

std::shared_ptr<Sprite> wholeImage(const std::string& path, std::string& error) {
    auto image = Resources::load<ImageData>(path);
    if (!image) {
        error = "no readable image at '" + path + "'";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = fileName(path);
    // The size has to be read before the image pointer is moved into the sprite below.
    sprite->rect = {0, 0, float(image->width), float(image->height)};
    sprite->image = std::move(image);
    return sprite;
}

std::shared_ptr<Sprite> describedIcon(const std::string& path, const nlohmann::json& desc,
                                      std::string& error) {
    // Icon descriptions are strict: an unlisted key, such as "rect" or "border", is refused, since
    // it would have no effect on a glyph.
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (it.key() != "icon" && it.key() != "font" && it.key() != "name") {
            error = "\"" + it.key() + "\" is not a field of an icon sprite";
            return nullptr;
        }
    // Indexing a const JSON object requires the key to exist; describedSprite() has checked that
    // before calling.
    if (!desc["icon"].is_string()) {
        error = "\"icon\" must be an icon name";
        return nullptr;
    }
    auto sprite = iconSprite(desc["icon"].get<std::string>(), error);
    if (!sprite) return nullptr;
    sprite->name = fileName(path);
    // A name that is not a string is passed over, and the file's name stays.
    if (const auto it = desc.find("name"); it != desc.end() && it->is_string())
        sprite->name = it->get<std::string>();
    if (const auto it = desc.find("font"); it != desc.end()) {
        if (!it->is_string()) {
            error = "\"font\" must be a font family";
            return nullptr;
        }
        sprite->glyphFont = it->get<std::string>();
    }
    return sprite;
}

std::shared_ptr<Sprite> describedSprite(const std::string& path, const std::string& bytes,
                                        std::string& error) {
    // With exceptions turned off, malformed text gives a discarded value, which is tested next.
    const auto desc = nlohmann::json::parse(bytes, nullptr, false);
    if (desc.is_discarded() || !desc.is_object()) {
        error = "a sprite description must be a JSON object";
        return nullptr;
    }
    if (desc.contains("icon")) return describedIcon(path, desc, error);
    // Without an "image" field the picture is looked up at the description's own resource path.
    std::string imagePath = path;
    if (const auto it = desc.find("image"); it != desc.end()) {
        if (!it->is_string()) {
            error = "\"image\" must be a resource path";
            return nullptr;
        }
        imagePath = it->get<std::string>();
    }
    auto sprite = wholeImage(imagePath, error);
    if (!sprite) return nullptr;
    // Replaces the name taken from the image file, so two descriptions that cut the same sheet do
    // not share its name.
    sprite->name = fileName(path);
    if (const auto it = desc.find("name"); it != desc.end() && it->is_string())
        sprite->name = it->get<std::string>();
    // Read after wholeImage() has set the full rectangle, so a missing "rect" means the whole
    // image.
    if (!readVec4(desc, "rect", sprite->rect, error) ||
        !readVec4(desc, "border", sprite->border, error))
        return nullptr;
    const glm::vec4& r = sprite->rect;
    // The far edges may touch the image's border but not pass it: in an image 64 wide, x = 48
    // allows a width of 16 and refuses 17. An empty rectangle is refused too.
    if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > float(sprite->image->width) ||
        r.y + r.w > float(sprite->image->height)) {
        error = "\"rect\" lies outside the image";
        return nullptr;
    }
    return sprite;
}

// The constant exists for its initialiser, which registers the loader during static
// initialisation.
const bool kSpriteLoader = [] {
    Resources::registerLoader<Sprite>(
        {".sprite.json", ".png", ".jpg"},
        [](const std::string& path, const std::string& bytes, std::string& error) {
            // The first byte that is not white space decides. A PNG starts with byte 0x89 and a
            // JPEG with 0xFF, so neither can be taken for a description. For a picture the bytes
            // are not used further: wholeImage() loads it by path as ImageData.
            const size_t first = bytes.find_first_not_of(" \t\r\n");
            const bool description = first != std::string::npos && bytes[first] == '{';
            return description ? describedSprite(path, bytes, error) : wholeImage(path, error);
        });
    return true;
}();

}  // namespace

std::shared_ptr<Sprite> iconSprite(std::string_view icon, std::string& error) {
    const std::optional<uint32_t> cp = iconCodepoint(icon);
    if (!cp) {
        error = "unknown icon '" + std::string(icon) + "' (a Material icon name)";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::string(icon);
    sprite->glyph = *cp;
    sprite->glyphFont = std::string(kIconFontFamily);
    // A unit square gives the icon equal sides, and uv() then yields the full 0 to 1 range because
    // there is no image to divide by.
    sprite->rect = {0, 0, 1, 1};
    return sprite;
}

glm::vec4 Sprite::uv() const {
    // The fallback of 1 avoids a null image or a division by zero. For an image of 128 by 64, the
    // rect (32, 16, 64, 32) becomes (0.25, 0.25, 0.75, 0.75).
    const float w = image && image->width > 0 ? float(image->width) : 1.0f;
    const float h = image && image->height > 0 ? float(image->height) : 1.0f;
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

}  // namespace engine

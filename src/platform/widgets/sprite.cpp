#include "platform/widgets/sprite.h"

#include <nlohmann/json.hpp>

#include "platform/resources/resources.h"

namespace engine {
namespace {

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    sprite->rect = {0, 0, float(image->width), float(image->height)};
    sprite->image = std::move(image);
    return sprite;
}

std::shared_ptr<Sprite> describedSprite(const std::string& path, const std::string& bytes,
                                        std::string& error) {
    const auto desc = nlohmann::json::parse(bytes, nullptr, false);
    if (desc.is_discarded() || !desc.is_object()) {
        error = "a sprite description must be a JSON object";
        return nullptr;
    }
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
    sprite->name = fileName(path);
    if (const auto it = desc.find("name"); it != desc.end() && it->is_string())
        sprite->name = it->get<std::string>();
    if (!readVec4(desc, "rect", sprite->rect, error) ||
        !readVec4(desc, "border", sprite->border, error))
        return nullptr;
    const glm::vec4& r = sprite->rect;
    if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > float(sprite->image->width) ||
        r.y + r.w > float(sprite->image->height)) {
        error = "\"rect\" lies outside the image";
        return nullptr;
    }
    return sprite;
}

const bool kSpriteLoader = [] {
    Resources::registerLoader<Sprite>(
        {".sprite.json", ".png", ".jpg"},
        [](const std::string& path, const std::string& bytes, std::string& error) {
            const size_t first = bytes.find_first_not_of(" \t\r\n");
            const bool description = first != std::string::npos && bytes[first] == '{';
            return description ? describedSprite(path, bytes, error) : wholeImage(path, error);
        });
    return true;
}();

}  // namespace

glm::vec4 Sprite::uv() const {
    const float w = image && image->width > 0 ? float(image->width) : 1.0f;
    const float h = image && image->height > 0 ? float(image->height) : 1.0f;
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

}  // namespace engine

/*
 * Fills a list of sprites from template fields or a resource folder and searches it by name.
 * Everything goes through add(), which reports a repeated name but still keeps the sprite, so list
 * order decides which one a search returns.
 */
#include "platform/widgets/sprite_set.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/core/log.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(SpriteSet, "SpriteSet");

namespace {

// The resource name of a sprite file (without its extension), or empty for other files.
std::string spriteStem(const std::string& file) {
    for (const char* ext : {".sprite.json", ".png", ".jpg"}) {
        const std::string_view e = ext;
        // The strict size comparison leaves out a file whose whole name is an extension, such as
        // ".png".
        if (file.size() > e.size() && file.ends_with(e))
            return file.substr(0, file.size() - e.size());
    }
    return {};
}

}  // namespace

std::shared_ptr<const Sprite> SpriteSet::find(std::string_view name) const {
    for (const auto& s : sprites_)
        if (s->name == name) return s;
    return nullptr;
}

void SpriteSet::add(std::shared_ptr<const Sprite> sprite) {
    if (!sprite) return;
    // The check has to come before the push, or the new sprite would find itself.
    if (find(sprite->name))
        logError("sprite set: the sprite name '" + sprite->name + "' is used twice");
    sprites_.push_back(std::move(sprite));
}

size_t SpriteSet::addFolder(const std::string& folder) {
    if (!Resources::isSafePath(folder)) return 0;
    // The set gives a fixed name order, which directory iteration does not, and merges "Gem.png"
    // and "Gem.sprite.json" into a single "Gem".
    std::set<std::string> stems;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(Resources::root() / folder, ec))
        if (entry.is_regular_file(ec))
            if (std::string stem = spriteStem(entry.path().filename().string()); !stem.empty())
                stems.insert(std::move(stem));
    size_t added = 0;
    for (const std::string& stem : stems)
        if (auto sprite = Resources::load<Sprite>(folder + "/" + stem)) {
            add(std::move(sprite));
            // Counts loaded sprites only, so files that all fail to load also give 0, which
            // readFields() reports as a failure.
            ++added;
        }
    return added;
}

void SpriteSet::readFields(FieldReader& r) {
    std::vector<std::shared_ptr<const Sprite>> listed;
    r("sprites", listed);
    for (auto& s : listed) add(std::move(s));
    std::string folder;
    r("folder", folder);
    if (!folder.empty() && addFolder(folder) == 0)
        r.fail("folder", "no sprites in the resource folder '" + folder + "'");
}

}  // namespace engine

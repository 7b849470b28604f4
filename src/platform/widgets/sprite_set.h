#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/widgets/sprite.h"

namespace engine {

// A named list of sprites on a scene object, looked up by exact name.
//
// Template fields: "sprites" (an array of sprite resource paths, in order) and "folder" (a
// resource folder: every sprite in it, in name order, after the listed ones). A name that
// occurs twice logs an error; the first sprite of that name is the one found.
class SpriteSet : public Component {
  public:
    const std::vector<std::shared_ptr<const Sprite>>& sprites() const { return sprites_; }
    // Null when no sprite has exactly this name.
    std::shared_ptr<const Sprite> find(std::string_view name) const;
    void add(std::shared_ptr<const Sprite> sprite);
    // Adds every sprite of a resource folder (PNG, JPEG or sprite description), in name order.
    // Returns how many were added.
    size_t addFolder(const std::string& folder);

    void readFields(FieldReader& r) override;

  private:
    std::vector<std::shared_ptr<const Sprite>> sprites_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/widgets/sprite.h"
#include "shop/body_part.h"

class ItemButton;

// A character item of the catalogue: one or two pieces (left and right) put on together.
struct CharacterEquipment {
    engine::Ref<ItemButton> go;       // the tile showing this item, once the shop laid it out
    std::string nameObject;           // the item's id ("HE003"), also what the record stores
    std::vector<std::string> pieces;  // piece templates under "Prefabs/Items/", left first
    // The slots the catalogue gives for the pieces; descriptive only: a piece goes where its
    // own template says.
    std::vector<BodyPart::BODY_PART> part;
    int32_t price = 0;  // in gems
    std::shared_ptr<const engine::Sprite> iconItem;
};

// A ball skin of the catalogue.
struct BallEquipment {
    engine::Ref<ItemButton> go;
    std::string nameObject;  // the ball's id ("BA0012")
    std::string ball;        // its template under "Prefabs/Player/Balls/" ("TennisBall")
    int32_t price = 0;
    std::shared_ptr<const engine::Sprite> iconItem;
};

// A map from id to record that walks in insertion order; putting an id again replaces its
// record in its old place.
template <class Record>
class ItemMap {
  public:
    using Entry = std::pair<std::string, Record>;

    void put(const std::string& id, Record record) {
        for (Entry& e : entries_)
            if (e.first == id) {
                e.second = std::move(record);
                return;
            }
        entries_.emplace_back(id, std::move(record));
    }
    // Null for an id the map does not hold (ids compare exactly).
    Record* find(const std::string& id) {
        for (Entry& e : entries_)
            if (e.first == id) return &e.second;
        return nullptr;
    }
    const Record* find(const std::string& id) const { return const_cast<ItemMap*>(this)->find(id); }
    size_t size() const { return entries_.size(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<Entry> entries_;
};

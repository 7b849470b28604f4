#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "shop/equipment_records.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class Shop;

// One tile of the shop: a catalogue entry with its icon and price. Not owned, a lock with the
// price covers it and a tap on the lock buys (for gems, or for a rewarded advert when the tile
// is a free offer); owned, its select button puts the item on or takes the ball into use; the
// worn item or ball in use is marked and its select button does not react.
//
// Template fields: "textPrice", "icon", "locked", "buy", "priceHolder", "equipped",
// "freeRewardedAdsButton", "shop" (the screen's Shop; default: the nearest above the tile).
class ItemButton : public engine::Component {
  public:
    std::string itemName;  // character: its icon's name; ball: its resource name
    engine::Ref<engine::Text> textPrice;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Button> locked;
    engine::Ref<engine::Button> buy;
    engine::Ref<engine::GameObject> priceHolder;
    engine::Ref<engine::GameObject> equipped;
    bool isFree = false;  // offered for a rewarded advert
    engine::Ref<engine::GameObject> freeRewardedAdsButton;
    engine::Ref<Shop> shop;

    // Fills the tile from one record (the other null), or only clears the free offer.
    void SetData(const CharacterEquipment* character, const BallEquipment* ball);
    void SetLock(bool isLocked);
    void ClickBuy() { OnSelectClicked(true); }
    void OnSelectClicked(bool isPlaySound);
    void OnLockClicked();
    void UnlockItem();
    void SetEquipped(bool isEquipped);
    void SetFreeItems();
    void WatchAdsFreeItem();
    void OnSuccessWatchAdsFreeItem();
    void CancelSuccessWatchAdsFreeItem() {}

    bool isBallTile() const { return isBall; }
    // The id of the entry shown ("" before SetData).
    const std::string& id() const { return isBall ? bEquip.nameObject : equip.nameObject; }
    int32_t price() const { return isBall ? bEquip.price : equip.price; }

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;

  private:
    bool isBall = false;
    CharacterEquipment equip;
    BallEquipment bEquip;
};

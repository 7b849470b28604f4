/*
 * Runs one shop tile, which shows either a character item or a ball. SetData() fills it from a
 * catalogue entry and the player's record. A click on the lock leads through OnLockClicked() to
 * UnlockItem(), directly when the gems suffice or by way of a rewarded ad when isFree is set.
 * UnlockItem() ends in OnSelectClicked(), which stores the choice and has the shop refresh its
 * marks.
 */
#include "shop/item_button.h"

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/sdk/analytics.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "services/ads_manager.h"
#include "shop/shop.h"
#include "shop/shop_names.h"
#include "stage/game_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_refs.h"

GLIMMET_REGISTER_COMPONENT(ItemButton, "ItemButton");

namespace {

// Points into the UI manager's own data, so changes made through it take effect there; null while
// there is no manager.
UserData* record() {
    UIManager* ui = UIManager::Instance.get();
    return ui ? &ui->userData : nullptr;
}

}  // namespace

void ItemButton::readFields(engine::FieldReader& r) {
    r("textPrice", textPrice);
    r("icon", icon);
    r("locked", locked);
    r("buy", buy);
    r("priceHolder", priceHolder);
    r("equipped", equipped);
    r("freeRewardedAdsButton", freeRewardedAdsButton);
    r("shop", shop);
}

void ItemButton::awake() {
    if (!shop) shop = gameObject().getComponentInParent<Shop>();
    const engine::Ref<ItemButton> self(this);
    if (engine::Button* b = locked.get())
        b->onClick.add([self] {
            if (self) self->OnLockClicked();
        });
    if (engine::Button* b = buy.get())
        b->onClick.add([self] {
            if (self) self->ClickBuy();
        });
}

void ItemButton::SetData(const CharacterEquipment* character, const BallEquipment* ball) {
    isFree = false;
    setActive(freeRewardedAdsButton, false);
    // Without a record nothing counts as owned, and the tile shows its lock and price.
    const UserData* data = record();
    auto show = [&](int32_t price, const std::shared_ptr<const engine::Sprite>& sprite,
                    bool owned) {
        if (engine::Text* t = textPrice.get()) t->setText(std::to_string(price));
        if (engine::Image* i = icon.get()) i->sprite = sprite;
        SetLock(!owned);
        setActive(priceHolder, !owned);
    };
    if (character) {
        isBall = false;
        equip = *character;
        // The icon's name is the first piece's in lower case; without an icon it is still
        // that name, so the worn mark finds the tile.
        itemName = character->iconItem         ? character->iconItem->name
                   : character->pieces.empty() ? std::string()
                                               : lowerCase(character->pieces.front());
        show(character->price, character->iconItem,
             data && data->IsAlreadyBought(character->nameObject));
    } else if (ball) {
        isBall = true;
        bEquip = *ball;
        // Ownership goes by id but the tile's name by template: for id "BA0012" with ball
        // "TennisBall", itemName is "TennisBall".
        itemName = ball->ball;
        show(ball->price, ball->iconItem, data && data->IsAlreadyBoughtBall(ball->nameObject));
    }
}

void ItemButton::SetLock(bool isLocked) {
    if (engine::Button* b = locked.get()) b->gameObject().setActive(isLocked);
}

void ItemButton::OnSelectClicked(bool isPlaySound) {
    UserData* data = record();
    Shop* s = shop.get();
    if (!data || !s) return;
    if (isPlaySound) playSound(Enums::SFX::ACCEPT);
    // The shop's currShop decides here, not isBall, so the two must agree; otherwise the record
    // would receive the member that SetData() did not fill for this item.
    if (s->currShop == Enums::SHOP::CHARACTER) {
        data->SetEquip(equip);
        s->RefreshEquippedItems(false);
        return;
    }
    data->SetBall(bEquip);
    if (GameManager* gm = GameManager::Instance())
        if (NewTrajectory* t = gm->trajectoryPlayer.get()) t->ChangeBallEquipped();
    s->RefreshEquippedItems(true);
}

void ItemButton::OnLockClicked() {
    if (isFree) return WatchAdsFreeItem();
    const Shop* s = shop.get();
    const UserData* data = record();
    if (!s || !data) return;
    const bool character = s->currShop == Enums::SHOP::CHARACTER;
    const std::string& itemId = character ? equip.nameObject : bEquip.nameObject;
    if (itemId.empty()) return;
    // An exact balance is enough: at a price of 30, 30 gems unlock the item, while 29 play the
    // losing sound and show the banner.
    if (data->gem >= (character ? equip.price : bEquip.price)) return UnlockItem();
    playSound(Enums::SFX::LOSE);
    setActive(s->banner, true);
}

void ItemButton::UnlockItem() {
    setActive(freeRewardedAdsButton, false);
    playSound(Enums::SFX::WINSTAGE);
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // The balance is not tested here, so a caller that charges gems must have done it. With 50
    // gems and a price of 30, 20 remain; with isFree set, all 50 do.
    const int32_t cost = isFree ? 0 : (isBall ? bEquip.price : equip.price);
    if (cost) ui->SetGems(ui->Gems() - cost);
    SetLock(false);
    if (isBall)
        ui->userData.AddBall(bEquip.nameObject);
    else
        ui->userData.AddEquip(equip.nameObject);
    setActive(priceHolder, false);
    if (Shop* s = shop.get()) s->ShowConfetti();
    // Puts the new item on at once; false keeps the accept sound from joining the one played
    // above.
    OnSelectClicked(false);
}

void ItemButton::SetEquipped(bool isEquipped) {
    engine::Button* b = buy.get();
    // isEquipped indexes select as 0 or 1, so the sprite for a worn item is the second one.
    if (Shop* s = shop.get())
        if (engine::Image* image = b ? b->image() : nullptr) image->sprite = s->select[isEquipped];
    setActive(equipped, isEquipped);
    if (b) b->setInteractable(!isEquipped);
    // A tile that is not worn keeps its free offer; a worn one loses it below.
    if (!isEquipped) return;
    isFree = false;
    setActive(freeRewardedAdsButton, false);
}

void ItemButton::SetFreeItems() {
    AdsManager* a = ads();
    if (!a || !a->IsRewardedVideoReady()) return;
    setActive(equipped, false);
    setActive(freeRewardedAdsButton, true);
}

void ItemButton::WatchAdsFreeItem() {
    engine::Analytics::design("Click Watch Rewarded Ads Free Item");
    AdsManager* a = ads();
    // Asked again at the click, because an ad that was ready when SetFreeItems() showed the button
    // may no longer be. The analytics event above is sent either way.
    if (!a || !a->IsRewardedVideoReady()) return;
    const engine::Ref<ItemButton> self(this);
    a->ShowRewardedVideo(
        [self] {
            if (self) self->OnSuccessWatchAdsFreeItem();
        },
        [self] {
            if (self) self->CancelSuccessWatchAdsFreeItem();
        });
}

void ItemButton::OnSuccessWatchAdsFreeItem() {
    engine::Analytics::design("OnSuccess Watch Rewarded Ads Free Item");
    // UnlockItem() works out the cost afresh, so the item is free only while isFree is still set.
    UnlockItem();
}

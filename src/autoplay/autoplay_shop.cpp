// The autoplayer's shop decisions: "shop:ID" on the main menu opens the shop, finds the item's
// tab and page as a player would (the tab buttons, a swipe), buys it for gems or takes it as a
// free offer for an advert, puts it on or picks the ball, and goes back to the main menu.

#include <algorithm>

#include "autoplay/autoplay_pilot.h"
#include "platform/core/game_object.h"
#include "platform/widgets/button.h"
#include "platform/widgets/rect_transform.h"
#include "shop/item_button.h"
#include "shop/shop.h"
#include "ui/scroll_snapping.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"

namespace {

bool activeSelf(const engine::Ref<engine::GameObject>& go) {
    return go && go->activeInHierarchy();
}

size_t tileIndex(const Shop& shop, const ItemButton& tile) {
    for (size_t i = 0; i < shop.itemButton.size(); ++i)
        if (shop.itemButton[i].get() == &tile) return i;
    return 0;
}

}  // namespace

bool AutoplayPilot::goShopping() {
    UIManager* ui = UIManager::Instance.get();
    const auto decision = plan.take(AutoplayPlan::Point::Menu);
    if (!decision) return false;
    const UIMainMenu* menu = ui->uiMainMenu.get();
    shopping_ = decision->substr(AutoplayPlan::SHOP_PREFIX.size());
    shopTapped_ = false;
    shopRelayouts_ = 0;
    if (menu && press(menu->shop)) return true;
    say("shop not offered: playing on");
    shopping_.clear();
    return false;
}

void AutoplayPilot::decideShop() {
    UIManager* ui = UIManager::Instance.get();
    Shop* shop = ui->uiShop.get();
    if (!shop) return;
    if (shopping_.empty()) {
        // The next planned decision may be another purchase; otherwise back to the menu.
        if (const auto next = plan.take(AutoplayPlan::Point::Menu)) {
            shopping_ = next->substr(AutoplayPlan::SHOP_PREFIX.size());
            shopTapped_ = false;
            shopRelayouts_ = 0;
        } else {
            press(shop->back);
            return;
        }
    }
    const std::string id = shopping_;
    const bool isBall = shop->balls.find(id) != nullptr;
    if (!isBall && !shop->character.find(id)) {
        say("cannot buy " + id + " (the shop has no such item)");
        shopping_.clear();
        return;
    }
    const Enums::SHOP tab = isBall ? Enums::SHOP::BALL : Enums::SHOP::CHARACTER;
    if (shop->currShop != tab) {
        press(shop->rightButton);
        return;
    }
    ItemButton* tile = shop->tileOf(id);
    if (!tile) return;
    // Swipe to the tile's page; wait for the glide to settle.
    if (const ScrollSnapping* pager = shop->pager.get()) {
        if (pager->gliding()) return;
        const int page = int(tileIndex(*shop, *tile)) / std::max(1, shop->tilesPerPage);
        if (page != pager->currentPage()) {
            const auto* view = pager->gameObject().getComponent<engine::RectTransform>();
            const engine::UiRect r = view->screenRect();
            const glm::vec2 centre = (r.min + r.max) * 0.5f;
            const float reach = (r.max.x - r.min.x) * 0.4f * (page > pager->currentPage() ? 1 : -1);
            drag(centre + glm::vec2(reach, 0), centre - glm::vec2(reach, 0));
            return;
        }
    }
    const UserData& data = ui->userData;
    const bool owned = isBall ? data.IsAlreadyBoughtBall(id) : data.IsAlreadyBought(id);
    if (shopTapped_ && !owned && shopFree_ && data.gem >= tile->price() &&
        shopRelayouts_ < kMaxRelayouts) {
        // The advert did not pay out: lay the tiles out afresh and buy with gems.
        shopTapped_ = false;
        ++shopRelayouts_;
        press(shop->rightButton);
        return;
    }
    if (shopTapped_) {
        if (owned && !shopOwned_) say((shopFree_ ? "free " : "bought ") + id);
        if (owned && activeSelf(tile->equipped))
            say("equipped " + id);
        else if (!owned)
            say("cannot buy " + id + " (" + std::to_string(data.gem) + " gems)");
        shopping_.clear();
        return;
    }
    shopOwned_ = owned;
    shopFree_ = false;
    if (owned) {
        if (activeSelf(tile->equipped)) {
            say("equipped " + id);
            shopping_.clear();
            return;
        }
        shopTapped_ = press(tile->buy);
        return;
    }
    // A free offer's lock plays the advert and takes no gems, whatever the balance. With gems
    // enough the item is bought: the other tab and back lays the tiles out afresh, with new
    // offers.
    const bool affordable = data.gem >= tile->price();
    if (tile->isFree && affordable && shopRelayouts_ < kMaxRelayouts) {
        ++shopRelayouts_;
        press(shop->rightButton);
        return;
    }
    if (tile->isFree && activeSelf(tile->freeRewardedAdsButton)) {
        shopFree_ = true;
        shopTapped_ = press(tile->locked);
        return;
    }
    if (affordable) {
        shopTapped_ = press(tile->locked);
        return;
    }
    say("cannot buy " + id + " (" + std::to_string(data.gem) + " gems)");
    shopping_.clear();
}

/*
 * Runs the shop screen over one pool of tiles shared by both tabs. A tab switch goes through
 * UpdateShop: UpdateButton refills the pool from the catalogue, spreads it over the pages and
 * offers some tiles free, then the equipped ones are marked and the pager is laid out again.
 * UpdateButton hides the whole pool first, so a tile's active flag tells whether it belongs to the
 * shown tab, and tileOf relies on that. PrepareTiles can build copies ahead, which tileAt uses up
 * before it builds from the template.
 */
#include "shop/shop.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/template.h"
#include "platform/widgets/button.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "play/new_trajectory.h"
#include "shop/glimmet_equipment.h"
#include "shop/item_button.h"
#include "shop/shop_names.h"
#include "stage/game_manager.h"
#include "ui/currency.h"
#include "ui/scroll_snapping.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(Shop, "Shop");

namespace {
// The tile template is read (with its own controllers) along with the shop screen's.
const bool kTileReference =
    (engine::registerTemplateReference("Shop", "currItem", typeid(engine::Template)), true);
}  // namespace

namespace {

// The handler holds a Ref and looks the shop up at each click, so a button that outlives the shop
// does nothing. A null button field is skipped.
void connect(const engine::Ref<engine::Button>& button, engine::Ref<Shop> shop,
             void (Shop::*action)()) {
    if (engine::Button* b = button.get())
        b->onClick.add([shop, action] {
            if (Shop* s = shop.get()) (s->*action)();
        });
}

// Tile k of a page, three to a row, two rows, centred on the page.
glm::vec2 tilePlace(size_t k) {
    // Place 2 is x = 160, y = 102.5; place 4 is x = 0, y = -102.5. Any k from 3 up lands on the
    // second row, so only 0 to 5 give distinct places.
    constexpr float kStepX = 160, kStepY = 205;
    return {(float(k % 3) - 1.0f) * kStepX, float(k / 3) == 0 ? kStepY / 2 : -kStepY / 2};
}

}  // namespace

void Shop::readFields(engine::FieldReader& r) {
    r("itemPanel", itemPanel);
    r("pager", pager);
    r("tilesPerPage", tilesPerPage);
    r("leftButton", leftButton);
    r("rightButton", rightButton);
    r("back", back);
    r("title", title);
    r("currItem", currItem);
    r("banner", banner);
    r("select", select);
    // The template names the tab in text, so a new tab needs an entry in this table as well as in
    // the enum.
    r("currShop", currShop, {{"BALL", Enums::SHOP::BALL}, {"CHARACTER", Enums::SHOP::CHARACTER}});
    r("anim", anim);
    r("confetti", confetti);
}

// The raw pointer is used only before the first co_await. The shop can go while frames pass, so it
// is looked up again before the finished tiles are handed over.
engine::Task Shop::PrepareTiles(engine::Ref<Shop> shop) {
    Shop* s = shop.get();
    if (!s || !s->currItem) co_return;
    s->AddCharacterEquipment();
    s->AddBallEquipment();
    // This shared pointer keeps the template alive across the awaits even if the shop goes.
    const std::shared_ptr<const engine::Template> tile = s->currItem;
    const size_t wanted = std::max(s->character.size(), s->balls.size());
    std::vector<engine::PreparedInstance> built;
    // Tiles already in the pool count towards the total: with 12 character items, 15 balls and an
    // empty pool, 15 are built.
    for (size_t i = s->itemButton.size(); i < wanted; ++i) {
        engine::PreparedInstance prepared;
        co_await engine::prepareOverFrames(*tile, engine::FrameBudget::buildingAhead(), prepared);
        if (!prepared) break;  // the error is logged; the lay-out builds (and reports) its own
        built.push_back(std::move(prepared));
    }
    if (Shop* after = shop.get())
        for (engine::PreparedInstance& p : built) after->preparedTiles_.push_back(std::move(p));
}

void Shop::Init() {
    AddCharacterEquipment();
    AddBallEquipment();
    const engine::Ref<Shop> self(this);
    connect(leftButton, self, &Shop::LeftButton);
    connect(rightButton, self, &Shop::RightButton);
    connect(back, self, &Shop::Back);
    // Needs the catalogue filled above, and comes before UpdateShop so that the first lay-out
    // already marks the restored items as worn.
    if (UIManager* ui = UIManager::Instance.get()) ui->userData.LoadEquipped(character);
    UpdateShop();
}

void Shop::UpdateShop() {
    if (engine::GameObject* c = confetti.get()) c->setActive(false);
    const bool ballTab = currShop == Enums::SHOP::BALL;
    if (engine::Text* t = title.get()) t->setText(ballTab ? "BALL" : "CHARACTER");
    // Refilling comes before marking, because RefreshEquippedItems compares the names the tiles
    // hold now, not those of the previous tab.
    UpdateButton();
    RefreshEquippedItems(ballTab);
    // Every lay-out starts on the first page.
    if (ScrollSnapping* p = pager.get()) p->Relayout();
}

// Reuses pool slot i, or appends a new tile when the pool is too short. UpdateButton counts i up
// from 0 and moves on only after a success, so a new tile's index is exactly i. Null means that
// the slot's tile is gone or none could be built.
ItemButton* Shop::tileAt(size_t i) {
    if (i < itemButton.size()) {
        ItemButton* tile = itemButton[i].get();
        if (tile) tile->gameObject().setActive(true);
        return tile;
    }
    const engine::RectTransform* panel = itemPanel.get();
    if (!currItem || !panel) return nullptr;
    engine::GameObject* copy = nullptr;
    if (!preparedTiles_.empty()) {
        copy = engine::instantiate(std::move(preparedTiles_.front()), &panel->gameObject());
        preparedTiles_.erase(preparedTiles_.begin());
    } else {
        copy = engine::instantiate(*currItem, &panel->gameObject());
    }
    ItemButton* tile = copy ? copy->getComponent<ItemButton>() : nullptr;
    if (!tile) {
        // placeTiles takes each panel child without an ItemButton for a page, so a failed copy
        // must not stay there.
        if (copy) copy->scene().destroy(*copy);
        return nullptr;
    }
    tile->shop = this;
    itemButton.emplace_back(tile);
    return tile;
}

void Shop::UpdateButton() {
    availableButtons.clear();
    countAvailableButtons = 0;
    for (const auto& t : itemButton)
        if (ItemButton* tile = t.get()) tile->gameObject().setActive(false);
    const UIManager* ui = UIManager::Instance.get();
    const UserData* data = ui ? &ui->userData : nullptr;
    size_t i = 0;
    // When no tile can be had, i stays put and the record is left out, so the laid-out tiles have
    // no gaps. The record's go points at the tile that shows it.
    auto layOut = [&](auto& record, bool owned, auto fill) {
        ItemButton* tile = tileAt(i);
        if (!tile) return;
        record.go = tile;
        fill(*tile);
        if (!owned) {
            availableButtons.emplace_back(tile);
            ++countAvailableButtons;
        }
        ++i;
    };
    if (currShop == Enums::SHOP::CHARACTER) {
        // Without a UIManager there is no saved record to ask, and every item counts as not owned.
        for (auto& [id, item] : character)
            layOut(item, data && data->IsAlreadyBought(id),
                   [&](ItemButton& t) { t.SetData(&item, nullptr); });
    } else {
        for (auto& [id, item] : balls)
            layOut(item, data && data->IsAlreadyBoughtBall(id),
                   [&](ItemButton& t) { t.SetData(nullptr, &item); });
    }
    placeTiles(i);
    // The badge is set before RandomizeFreeItems lowers the count: with two items not owned, both
    // become free offers, the count falls to 0 and the badge would wrongly go off.
    if (const UIMainMenu* menu = ui ? ui->uiMainMenu.get() : nullptr)
        if (engine::GameObject* badge = menu->shopNotification.get())
            badge->setActive(countAvailableButtons >= 1);
    RandomizeFreeItems();
}

void Shop::placeTiles(size_t used) {
    const engine::RectTransform* panel = itemPanel.get();
    if (!panel || tilesPerPage < 1) return;
    // New tiles start as direct children of the panel, beside the pages, hence the filter. The
    // pages are collected before any tile is moved, so the child list does not change under the
    // loop.
    std::vector<engine::GameObject*> pages;
    for (engine::GameObject* child : panel->gameObject().children())
        if (!child->getComponent<ItemButton>()) pages.push_back(child);
    if (pages.empty()) return;
    const size_t perPage = size_t(tilesPerPage);
    for (size_t i = 0; i < itemButton.size(); ++i) {
        ItemButton* tile = itemButton[i].get();
        if (!tile) continue;
        // With six to a page, tile 14 goes to page 2, place 2. Tiles beyond the last page's share
        // are put on the last page too.
        engine::GameObject* page = pages[std::min(i / perPage, pages.size() - 1)];
        tile->gameObject().setParent(page, false);
        if (auto* rect = tile->gameObject().getComponent<engine::RectTransform>())
            rect->setAnchoredPosition(tilePlace(i % perPage));
    }
    // Pages the tab does not fill are left out of the pager.
    const size_t needed = std::max<size_t>(1, (used + perPage - 1) / perPage);
    // The division rounds up: 15 tiles need 3 pages and 12 need 2. An empty tab still keeps one
    // page.
    for (size_t p = 0; p < pages.size(); ++p) pages[p]->setActive(p < needed);
}

void Shop::RandomizeFreeItems() {
    // The number of offers is fixed first because the count shrinks in the loop. With 9 items not
    // owned, the draws are from 9, 8 and 7, and 6 remain.
    const int k = std::min(countAvailableButtons, 3);
    for (int n = 0; n < k; ++n) {
        if (countAvailableButtons < 1) return;
        const int pick = engine::Random::range(0, countAvailableButtons);
        ItemButton* tile = availableButtons[size_t(pick)].get();
        if (!tile) continue;
        tile->isFree = true;
        tile->SetFreeItems();
        // Removing the pick keeps a tile from being drawn twice, and the count must follow the
        // list since it bounds the next draw.
        availableButtons.erase(availableButtons.begin() + pick);
        countAvailableButtons = int(availableButtons.size());
    }
}

void Shop::RefreshEquippedItems(bool isBall) {
    std::string ballName;
    if (isBall) {
        const GameManager* gm = GameManager::Instance();
        const NewTrajectory* t = gm ? gm->trajectoryPlayer.get() : nullptr;
        ballName = lowerCase(withoutClone(t ? t->GetBulletName() : std::string()));
    } else {
        const GameManager* gm = GameManager::Instance();
        const GlimmetEquipment* e = gm ? gm->equipment.get() : nullptr;
        equippedItems = e ? e->GetAllEquiped() : std::vector<std::string>{};
    }
    for (const auto& t : itemButton) {
        ItemButton* tile = t.get();
        if (!tile) continue;
        // Pooled tiles may still carry a mark from the other tab or an earlier state, so each is
        // cleared before it is compared.
        tile->SetEquipped(false);
        const std::string name = lowerCase(tile->itemName);
        if (isBall) {
            if (name == ballName) tile->SetEquipped(true);
            continue;
        }
        // A tile has one name while an item can have two pieces: worn "LeftBoots" matches a tile
        // named "leftboots", and "RightBoots" matches none.
        for (const std::string& worn : equippedItems)
            if (!worn.empty() && name == lowerCase(worn)) tile->SetEquipped(true);
    }
}

// With two tabs, left and right both switch to the other one. A third tab would need a real order
// here and in RightButton.
void Shop::LeftButton() {
    playSound(Enums::SFX::ACCEPT);
    currShop = currShop == Enums::SHOP::BALL ? Enums::SHOP::CHARACTER : Enums::SHOP::BALL;
    UpdateShop();
}

void Shop::RightButton() {
    playSound(Enums::SFX::ACCEPT);
    currShop = currShop == Enums::SHOP::CHARACTER ? Enums::SHOP::BALL : Enums::SHOP::CHARACTER;
    UpdateShop();
}

void Shop::Back() {
    playSound(Enums::SFX::DECLINE);
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    ui->PlayView();
    if (Currency* c = ui->uiCurrency.get()) c->ToPosition(false);
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
}

void Shop::ShowConfetti() {
    if (engine::GameObject* c = confetti.get()) {
        // Switching off first restarts a burst that is still showing; switching on alone would
        // leave it as it is.
        c->setActive(false);
        c->setActive(true);
    }
}

ItemButton* Shop::tileOf(const std::string& id) const {
    for (const auto& t : itemButton)
        if (ItemButton* tile = t.get())
            if (tile->gameObject().activeSelf() && tile->id() == id) return tile;
    return nullptr;
}

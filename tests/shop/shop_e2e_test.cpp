// The shop played on the real main scene, headless, with the finger a player uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "harness.h"
#include "platform/resources/template.h"
#include "platform/storage/record_json.h"
#include "platform/storage/shared_store.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/text.h"
#include "play/new_trajectory.h"
#include "shop/glimmet_equipment.h"
#include "shop/item_button.h"
#include "shop/shop.h"
#include "stage/game_manager.h"
#include "ui/scroll_snapping.h"
#include "ui/ui_main_menu.h"
#include "ui/ui_manager.h"

namespace {

using Enums::SHOP;
using Enums::UISTATE;
using Names = std::vector<std::string>;

// Boots the whole game through the harness and drives it by taps and swipes. The helpers use
// ASSERT, which leaves only the helper itself, so a test goes on after a failed helper and guards
// its own pointers.
class ShopTest : public ::testing::Test {
  protected:
    // May be called again after h.reset() to play a second launch. With the same dataDir the
    // second launch finds what the first one saved.
    void boot(std::filesystem::path dataDir = {}) {
        Harness::Options o;
        o.playStage = 1;
        o.tapToPlay = false;
        o.dataDir = std::move(dataDir);
        h = std::make_unique<Harness>(o);
        ASSERT_TRUE(h->boot());
        ASSERT_TRUE(h->reachMainMenu());
        // Fetched anew at each boot, because the objects belong to the running game and the old
        // pointers die with it.
        ui = UIManager::Instance.get();
        shop = ui->uiShop.get();
        ASSERT_TRUE(shop);
        h->step(30);
    }
    void openShop() {
        ASSERT_TRUE(h->tapButton(ui->uiMainMenu->shop.get()));
        ASSERT_TRUE(h->runUntil([&] { return ui->CURRSTATE == UISTATE::SHOP; }, 120));
        h->step(30);
    }
    // Taps at most once, which is enough to get from either of the two tabs to the other. The tab
    // is checked after the tap, so a tap without effect is noticed.
    void showTab(SHOP tab) {
        if (shop->currShop != tab) {
            ASSERT_TRUE(h->tapButton(shop->rightButton.get()));
        }
        h->step(5);
        ASSERT_EQ(shop->currShop, tab);
    }
    // Lays the shown tab out again, as switching away and back does.
    void layOutAgain() {
        // Two taps on the same button lead through the other tab and back to the one shown before.
        ASSERT_TRUE(h->tapButton(shop->rightButton.get()));
        h->step(5);
        ASSERT_TRUE(h->tapButton(shop->rightButton.get()));
        h->step(5);
    }
    ScrollSnapping& pager() { return *shop->pager; }
    glm::vec2 viewCentre() {
        const engine::UiRect r =
            pager().gameObject().getComponent<engine::RectTransform>()->screenRect();
        return (r.min + r.max) * 0.5f;
    }
    // A finger across the tiles: down, through the offsets, up; then the glide settles.
    void swipe(std::vector<float> offsets) {
        // The centre is read once, and each offset counts from it, not from the previous finger
        // position: {-60, -120} moves 60 pixels left twice.
        const glm::vec2 c = viewCentre();
        h->press(c);
        h->step(1);
        for (float dx : offsets) {
            h->moveTo(c + glm::vec2(dx, 0));
            // One frame for each position, so the view sees a moving finger and not a single jump.
            h->step(1);
        }
        h->release();
        // currentPage and the content position are only worth reading once the glide is over.
        ASSERT_TRUE(h->runUntil([&] { return !pager().gliding(); }, 120));
    }
    // Tiles a tab does not need stay in the list but are inactive, so the list's size is not the
    // number shown: the character tab shows 12 of 15.
    std::vector<ItemButton*> shownTiles() {
        std::vector<ItemButton*> out;
        for (const auto& t : shop->itemButton)
            if (t && t->gameObject().activeSelf()) out.push_back(t.get());
        return out;
    }
    // The first tile of the shown tab that is neither owned nor a free offer.
    ItemButton* paidTile() {
        // An active locked button marks an item not owned yet. Free offers have it too, hence the
        // separate isFree test.
        for (ItemButton* t : shownTiles())
            if (!t->isFree && t->locked->gameObject().activeSelf()) return t;
        return nullptr;
    }
    // A tile can only be tapped while its page is in view. The tile's place in the list divided by
    // the tiles on a page gives the page, and the swipes go forward only, so call it from that
    // page or an earlier one.
    void showPageOf(const ItemButton& tile) {
        const int index = int(std::find(shop->itemButton.begin(), shop->itemButton.end(),
                                        engine::Ref<ItemButton>(const_cast<ItemButton*>(&tile))) -
                              shop->itemButton.begin());
        while (pager().currentPage() < index / shop->tilesPerPage) swipe({-60, -120, -180});
    }
    // The saved record as raw text, so a comparison notices a change in any field and not just in
    // the gems.
    std::string stored() { return engine::sharedStore()->getString("data"); }

    std::unique_ptr<Harness> h;
    // Both point into the game that h runs and are invalid after h.reset() until the next boot.
    UIManager* ui = nullptr;
    Shop* shop = nullptr;
};

TEST_F(ShopTest, TooFewGemsChangeNothingAndShowTheNotice) {
    boot();
    ui->userData.gem = 10;
    // Saved before the copy is taken, so that the stored text already holds the 10 gems and any
    // later difference comes from the tap.
    ui->userData.Save();
    const std::string before = stored();
    openShop();
    showTab(SHOP::CHARACTER);
    ItemButton* tile = paidTile();
    ASSERT_TRUE(tile);
    showPageOf(*tile);
    ASSERT_TRUE(h->tapButton(tile->locked.get()));
    h->step(3);
    EXPECT_EQ(ui->userData.gem, 10);
    EXPECT_TRUE(ui->userData.equips.empty());
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(shop->banner->activeSelf());
    EXPECT_TRUE(tile->locked->gameObject().activeSelf());
}

TEST_F(ShopTest, AnExactBalanceBuysTheItemPutsItOnAndSavesTheRecord) {
    boot();
    openShop();
    showTab(SHOP::CHARACTER);
    ItemButton* tile = paidTile();
    ASSERT_TRUE(tile);
    const std::string id = tile->id();
    // Price and balance are equal, the smallest balance that may buy; the purchase must leave
    // exactly 0.
    ui->userData.gem = tile->price();
    showPageOf(*tile);
    ASSERT_TRUE(h->tapButton(tile->locked.get()));
    h->step(3);
    EXPECT_EQ(ui->userData.gem, 0);
    EXPECT_EQ(ui->userData.equips, Names{id});
    EXPECT_EQ(ui->userData.equipped, Names{id});
    // The stored text must equal the whole record in memory, which shows that the save came after
    // the gems, the owned items and the worn items had all changed.
    EXPECT_EQ(stored(), engine::writeRecord(ui->userData));
    EXPECT_FALSE(tile->locked->gameObject().activeSelf());
    EXPECT_TRUE(tile->equipped->activeSelf());
    EXPECT_FALSE(tile->buy->interactable()) << "the worn item's select button does not react";
    EXPECT_TRUE(shop->confetti->activeSelf());
    // The confetti bursts out from one point and is gone once it has played.
    auto farthest = [&] {
        // The largest distance of any bit from its anchor point; it stays 0 while all bits are
        // still at the start.
        float far = 0;
        for (engine::GameObject* bit : shop->confetti->children())
            far = std::max(
                far, glm::length(
                         bit->getComponent<engine::RectTransform>()->placement.anchoredPosition));
        return far;
    };
    h->step(20);
    EXPECT_GT(farthest(), 100.0f) << "the bits fly apart";
    h->step(60);
    // By now 83 frames have passed since the tap. The bits still exist as children, so being gone
    // is judged by an alpha of 0.
    for (engine::GameObject* bit : shop->confetti->children())
        EXPECT_EQ(bit->getComponent<engine::Image>()->color.a, 0.0f) << bit->name();
    // One shop item may consist of several pieces, such as a pair of boots, and each of them has
    // to be on the player.
    const CharacterEquipment& item = *shop->character.find(id);
    const Names worn = GameManager::Instance()->equipment->GetAllEquiped();
    for (const std::string& piece : item.pieces)
        EXPECT_NE(std::find(worn.begin(), worn.end(), piece), worn.end()) << piece;
}

TEST_F(ShopTest, PickingAnOwnedBallSwapsTheBallInTheHandAndMovesTheMark) {
    boot();
    // The ball is put straight into the record, without a purchase. The tab is laid out again
    // below so that its tile is shown as owned before the buy button is tapped.
    ui->userData.balls.push_back("BA0012");
    openShop();
    showTab(SHOP::BALL);
    layOutAgain();
    ItemButton* tennis = shop->tileOf("BA0012");
    ASSERT_TRUE(tennis);
    showPageOf(*tennis);
    ASSERT_TRUE(h->tapButton(tennis->buy.get()));
    h->step(3);
    const NewTrajectory* thrower = GameManager::Instance()->trajectoryPlayer.get();
    // The thrower reports the name of the instance with its (Clone) suffix, while the record keeps
    // the plain name.
    EXPECT_EQ(thrower->GetBulletName(), "TennisBall(Clone)");
    EXPECT_EQ(ui->userData.ball, "TennisBall");
    EXPECT_TRUE(tennis->equipped->activeSelf());
    // Only one ball is in use at a time, so the mark must also leave the tile that had it.
    EXPECT_FALSE(shop->tileOf("BA001")->equipped->activeSelf());
}

// The free count is the smaller of notOwned and 3: with 2 items left both are free, with 9 left
// only three are.
struct Offers {
    const char* name;
    size_t notOwned;  // ball tab items left to buy
    size_t free;
};

class FreeOffers : public ShopTest, public ::testing::WithParamInterface<Offers> {};

TEST_P(FreeOffers, UpToThreeDistinctItemsNotOwnedAreOfferedAndTheBadgeCountsWhatIsLeft) {
    boot();
    std::vector<std::string> all;
    for (const auto& [id, ball] : shop->balls) all.push_back(id);
    // Owns every ball except the last notOwned ones in the shop's order. With 15 balls and 9 left
    // to buy, the first 6 are owned.
    ui->userData.balls.assign(all.begin(), all.end() - long(GetParam().notOwned));
    openShop();
    showTab(SHOP::BALL);
    layOutAgain();
    // A set, so the same item offered on two tiles would count once and miss the expected number.
    std::set<std::string> offered;
    for (ItemButton* t : shownTiles())
        if (t->isFree) {
            EXPECT_TRUE(t->locked->gameObject().activeSelf()) << t->id() << " is owned";
            offered.insert(t->id());
        }
    EXPECT_EQ(offered.size(), GetParam().free);
    EXPECT_EQ(ui->uiMainMenu->shopNotification->activeSelf(), GetParam().notOwned > 0);
}

INSTANTIATE_TEST_SUITE_P(Shop, FreeOffers,
                         ::testing::Values(Offers{"AllOwned", 0, 0}, Offers{"TwoLeft", 2, 2},
                                           Offers{"ManyLeft", 9, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// An object tree's shape: names and component types, depth first.
std::string shape(const engine::GameObject& go) {
    // Leaves out positions, texts and activity, which may rightly differ between a filled tile and
    // a fresh one. The typeid of a reference gives the component's real class, not the Component
    // base.
    std::string out = go.name() + "[";
    for (const auto& c : go.components()) {
        const engine::Component& component = *c;
        out += std::string(typeid(component).name()) + " ";
    }
    out += "]{";
    for (const engine::GameObject* child : go.children()) out += shape(*child);
    return out + "}";
}

// The tiles of the first lay-out were built ahead at start-up: opened for the first time, the
// shop shows each as a tile built from the tile template there and then would be.
TEST_F(ShopTest, TheFirstOpeningShowsTilesAsBuiltFromTheTileTemplate) {
    boot();
    openShop();
    ASSERT_EQ(shop->currShop, SHOP::BALL);
    const std::vector<ItemButton*> tiles = shownTiles();
    ASSERT_EQ(tiles.size(), 15u);
    // The yardstick: a tile made now from the same template, never filled with an item.
    engine::GameObject* fresh = engine::instantiate(*shop->currItem);
    ASSERT_TRUE(fresh);
    size_t i = 0;
    for (const auto& [id, ball] : shop->balls) {
        SCOPED_TRACE(id);
        // Stops before the index can run past the tiles if the shop holds more balls than are
        // shown.
        ASSERT_LT(i, tiles.size());
        const ItemButton& tile = *tiles[i++];
        EXPECT_EQ(shape(tile.gameObject()), shape(*fresh));
        EXPECT_EQ(tile.itemName, ball.ball);
        // Each tile must point back to this very shop, a link that its shape alone would not
        // reveal.
        EXPECT_EQ(tile.shop.get(), shop);
    }
    EXPECT_EQ(i, tiles.size());
}

TEST_F(ShopTest, TheCharacterTabShowsTwelveTilesWithItsTitle) {
    boot();
    openShop();
    showTab(SHOP::BALL);
    EXPECT_EQ(shownTiles().size(), 15u);
    EXPECT_EQ(shop->title->text, "BALL");
    showTab(SHOP::CHARACTER);
    EXPECT_EQ(shownTiles().size(), 12u);
    // Going from 15 tiles to 12 hides three and removes none, so they are there for the ball tab
    // again.
    EXPECT_EQ(shop->itemButton.size(), 15u);
    EXPECT_EQ(shop->title->text, "CHARACTER");
    EXPECT_EQ(pager().pageCount(), 2);
}

// One finger path and the page it must end on, counted from 0.
struct Swipe {
    const char* name;
    int startPage;
    std::vector<float> offsets;  // finger positions across the view, in pixels
    int endPage;
};

class PageSnapping : public ShopTest, public ::testing::WithParamInterface<Swipe> {};

TEST_P(PageSnapping, ASwipeEndsOnTheNeighbouringPage) {
    boot();
    openShop();
    showTab(SHOP::BALL);
    ASSERT_EQ(pager().pageCount(), 3);
    // Gets to the start page with plain left swipes, one page each; the assertion below keeps a
    // failed approach from passing as a result.
    for (int i = 0; i < GetParam().startPage; ++i) swipe({-60, -120, -180});
    ASSERT_EQ(pager().currentPage(), GetParam().startPage);
    swipe(GetParam().offsets);
    EXPECT_EQ(pager().currentPage(), GetParam().endPage);
    // Compared without tolerance: the glide has to end on the page's position itself, not just
    // near it.
    EXPECT_EQ(shop->itemPanel->anchoredPosition(),
              pager().pagePositions()[size_t(GetParam().endPage)]);
    // The comparison picks the picture: index 1 for the current page's indicator and 0 for the
    // others.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pager().page[size_t(i)]->sprite, pager().pageImg[i == GetParam().endPage])
            << "indicator " << i;
}

// The length of a swipe does not matter: 60 pixels turn one page and 800 also turn only one. The
// first and last page hold. In the last case the finger ends where it began, but its final
// movement was to the right, so page 1 goes back to page 0.
INSTANTIATE_TEST_SUITE_P(
    Shop, PageSnapping,
    ::testing::Values(Swipe{"ShortOfHalfAPage", 0, {-30, -60}, 1},
                      Swipe{"BeyondAWholePage", 0, {-200, -400, -600, -800}, 1},
                      Swipe{"RightOnTheFirstPage", 0, {60, 120}, 0},
                      Swipe{"LeftOnTheLastPage", 2, {-60, -120}, 2},
                      Swipe{"BackToWhereItStarted", 1, {-60, -120, -60, 0}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShopTest, WhatIsWornAndTheBallInUseComeBackAtTheNextLaunch) {
    // The object's address in the name keeps test programs that run side by side from sharing a
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("glimmet-shop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir);
    boot(dir);
    UserData& r = ui->userData;
    r.equips = {"HE001", "HE003", "LE001"};
    // HE001 and HE003 want the same slot, and the later one wins: only the Crown is worn and only
    // HE003 is marked. XX999 stands between them to show that an unknown id does not stop the ones
    // after it.
    r.equipped = {"HE001", "XX999", "HE003", "LE001"};
    r.balls.push_back("BA0012");
    r.ball = "TennisBall";
    r.Save();
    // The first game has to be gone before the second boots on the same folder. From here on r
    // refers to a destroyed record.
    h.reset();

    boot(dir);
    EXPECT_EQ(GameManager::Instance()->equipment->GetAllEquiped(),
              (Names{"Crown", "LeftBoots", "RightBoots"}));
    EXPECT_EQ(GameManager::Instance()->trajectoryPlayer->GetBulletName(), "TennisBall(Clone)");
    EXPECT_TRUE(h->logged("XX999")) << "the unknown id is named in a log line";
    // Neither the unknown id nor the displaced HE001 is dropped from the record by loading it.
    EXPECT_EQ(ui->userData.equipped, (Names{"HE001", "XX999", "HE003", "LE001"}));
    openShop();
    showTab(SHOP::CHARACTER);
    EXPECT_TRUE(shop->tileOf("HE003")->equipped->activeSelf());
    EXPECT_FALSE(shop->tileOf("HE001")->equipped->activeSelf());
    EXPECT_TRUE(shop->tileOf("LE001")->equipped->activeSelf());
    // Shut the game down first, so that nothing is using the folder when it is deleted.
    h.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

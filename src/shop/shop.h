#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/resources/template.h"
#include "platform/task/task.h"
#include "shop/equipment_records.h"
#include "ui/enums.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class RectTransform;
class Text;
struct Sprite;
struct Template;
}  // namespace engine
class ItemButton;
class ScrollSnapping;

// The shop screen, shown in the shop state while the camera looks at the player on its
// turntable. It owns the catalogue, shows one tab (balls or character items) as tiles in the
// catalogue's order, spread over the pages of a paged scroll view, marks what is worn or in
// use, offers up to three items not owned for a rewarded advert, and leads back to the main
// menu.
//
// Template fields: "itemPanel" (the scroll view's content; its children are the pages),
// "pager" (the ScrollSnapping), "tilesPerPage", "leftButton", "rightButton", "back", "title",
// "currItem" (the tile template, a resource path), "banner", "select" (two sprites: not worn,
// worn), "currShop" ("BALL" or "CHARACTER"), "anim", "confetti".
class Shop : public engine::Component {
  public:
    ItemMap<CharacterEquipment> character;
    ItemMap<BallEquipment> balls;
    engine::Ref<engine::RectTransform> itemPanel;
    engine::Ref<ScrollSnapping> pager;
    int tilesPerPage = 6;
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<engine::Button> back;
    engine::Ref<engine::Text> title;
    std::vector<engine::Ref<ItemButton>> itemButton;   // the tile pool, reused across tabs
    std::shared_ptr<const engine::Template> currItem;  // the tile template
    engine::Ref<engine::GameObject> banner;            // "not enough gems"
    std::array<std::shared_ptr<const engine::Sprite>, 2> select;
    Enums::SHOP currShop = Enums::SHOP::BALL;
    engine::Ref<engine::Animator> anim;
    std::vector<std::string> equippedItems;
    engine::Ref<engine::GameObject> confetti;
    int countAvailableButtons = 0;  // items of the shown tab not owned and not offered free
    std::vector<engine::Ref<ItemButton>> availableButtons;

    // Before Init, on another component's task (the screen is hidden): builds ahead, over
    // frames, as many tiles as the larger tab has items, so that no lay-out builds one in its
    // own frame. Fills the catalogue to count them (Init fills it again with the same records).
    static engine::Task PrepareTiles(engine::Ref<Shop> shop);
    // Once at start-up: the catalogue, the buttons, the saved items put on, the first lay-out.
    void Init();
    void UpdateShop();
    void UpdateButton();
    // Marks the tile of the ball in the thrower's hand (isBall) or of the worn pieces.
    void RefreshEquippedItems(bool isBall);
    void RandomizeFreeItems();
    void LeftButton();
    void RightButton();
    void Back();
    void ShowConfetti();

    // The catalogue (shop_catalogue.cpp): 12 character items, then 15 balls.
    void AddCharacterEquipment();
    void AddBallEquipment();
    void AddToDics(const std::string& id, int32_t price, std::vector<std::string> pieces,
                   std::vector<BodyPart::BODY_PART> slots, const std::string& iconName);
    void AddToDisBall(const std::string& id, int32_t price, const std::string& resourceName);

    // The tile showing a catalogue id of the current tab, or null.
    ItemButton* tileOf(const std::string& id) const;

    void readFields(engine::FieldReader& r) override;

  private:
    // Puts tile i on its page (tilesPerPage a page) and the pager on the pages in use.
    void placeTiles(size_t used);
    ItemButton* tileAt(size_t i);

    // Tiles PrepareTiles built ahead, taken in order by the lay-outs that need new tiles.
    std::vector<engine::PreparedInstance> preparedTiles_;
};

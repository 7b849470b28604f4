// The catalogue of everything the shop sells, in the order the shop shows it.
#include "assets/resources_manager.h"
#include "shop/shop.h"
#include "shop/shop_names.h"

namespace {

// Gives null when there is no ResourcesManager; the catalogue entry is still added, just without
// an icon.
std::shared_ptr<const engine::Sprite> sprite(const std::string& name) {
    const ResourcesManager* r = ResourcesManager::Instance.get();
    return r ? r->GetSprite(name) : nullptr;
}

}  // namespace

// Pieces and slots are parallel lists: "LeftBoots" goes with LEG_LEFT and "RightBoots" with
// LEG_RIGHT. Ownership is looked up by the exact id, so changing an id here makes saved purchases
// of that item unrecognised. Each icon name is the first piece's name in lower case, and
// RefreshEquippedItems compares names in that form.
void Shop::AddCharacterEquipment() {
    using P = BodyPart::BODY_PART;
    AddToDics("AR001", 15, {"LeftArmBallon", "RightArmBallon"}, {P::ARM_LEFT, P::ARM_RIGHT},
              "leftarmballon");
    AddToDics("LE001", 15, {"LeftBoots", "RightBoots"}, {P::LEG_LEFT, P::LEG_RIGHT}, "leftboots");
    AddToDics("AR002", 21, {"LeftPunkWrist", "RightPunkWrist"}, {P::ARM_LEFT, P::ARM_RIGHT},
              "leftpunkwrist");
    AddToDics("LE002", 21, {"LeftSportShoes", "RightSportShoes"}, {P::LEG_LEFT, P::LEG_RIGHT},
              "leftsportshoes");
    AddToDics("HE001", 24, {"AdventureHat"}, {P::HEAD_UPPER}, "adventurehat");
    AddToDics("HE002", 24, {"Cap"}, {P::HEAD_UPPER}, "cap");
    AddToDics("HE003", 30, {"Crown"}, {P::HEAD_UPPER}, "crown");
    AddToDics("HE004", 30, {"VikingHat"}, {P::HEAD_UPPER}, "vikinghat");
    AddToDics("HE005", 36, {"SportHeadband"}, {P::HEAD_UPPER}, "sportheadband");
    AddToDics("BL001", 40, {"LeafPants"}, {P::BODY_LOWER}, "leafpants");
    // The catalogue lists the backpack under the head; its template puts it on the back.
    AddToDics("BU001", 40, {"Backpack"}, {P::HEAD_UPPER}, "backpack");
    AddToDics("HE006", 42, {"PunkHair"}, {P::HEAD_UPPER}, "punkhair");
}

// The order of these calls, not the ids, sets the order of the tiles. "BA001" with "Ball" must
// stay, since a new UserData record owns that id and uses that resource.
void Shop::AddBallEquipment() {
    AddToDisBall("BA0014", 30, "PumpkinBall");
    AddToDisBall("BA0015", 30, "SnowBall");
    AddToDisBall("BA001", 15, "Ball");
    AddToDisBall("BA002", 15, "Baseball");
    AddToDisBall("BA003", 21, "BenchBall");
    AddToDisBall("BA004", 24, "Bucket1Ball");
    AddToDisBall("BA005", 24, "Bucket2Ball");
    AddToDisBall("BA006", 24, "Bucket3Ball");
    AddToDisBall("BA007", 24, "Bucket4Ball");
    AddToDisBall("BA008", 24, "Bucket5Ball");
    AddToDisBall("BA009", 24, "Bucket6Ball");
    AddToDisBall("BA0010", 30, "CartBall");
    AddToDisBall("BA0011", 36, "ChairBall");
    AddToDisBall("BA0012", 40, "TennisBall");
    AddToDisBall("BA0013", 42, "ToolboxBall");
}

void Shop::AddToDics(const std::string& id, int32_t price, std::vector<std::string> pieces,
                     std::vector<BodyPart::BODY_PART> slots, const std::string& iconName) {
    CharacterEquipment item;
    // The id is stored in the record as well as used as the key, because a tile keeps only the
    // record and answers id() from it. The go field is set later, by UpdateButton.
    item.nameObject = id;
    item.pieces = std::move(pieces);
    item.part = std::move(slots);
    item.price = price;
    item.iconItem = sprite(iconName);
    character.put(id, std::move(item));
}

void Shop::AddToDisBall(const std::string& id, int32_t price, const std::string& resourceName) {
    BallEquipment item;
    item.nameObject = id;
    // UserData::SetBall appends this name to the ball folder's path, so it must match the
    // template's name there.
    item.ball = resourceName;
    item.price = price;
    // Ball icons have no name of their own in the catalogue: "SnowBall" looks up the sprite
    // "snowball".
    item.iconItem = sprite(lowerCase(resourceName));
    balls.put(id, std::move(item));
}

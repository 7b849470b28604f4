// Pieces worn on the player character's body slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../content/content_fixture.h"
#include "shop/body_part.h"
#include "shop/glimmet_equipment.h"

namespace {

using engine::GameObject;
using Names = std::vector<std::string>;

// Each test gets a freshly made player with the GlimmetEquipment found in its children; the frame
// run in SetUp comes before any piece is loaded.
class EquipmentTest : public ContentTest {
  protected:
    void SetUp() override {
        player = make("Prefabs/Player/Glimmet");
        ASSERT_TRUE(player);
        worn = player->getComponentInChildren<GlimmetEquipment>();
        ASSERT_TRUE(worn);
        eng.runFrames(1);
    }
    // The path is relative to the Character child, so table entries start at the body or a leg.
    // Callers check the result before they use it.
    GameObject* slot(const std::string& path) { return player->find("Character/" + path); }
    GameObject* player = nullptr;
    GlimmetEquipment* worn = nullptr;
};

// Every piece of the shop and the slot it sits on.
struct Fit {
    const char* piece;
    const char* slot;
};
// Several pieces share a slot on purpose: five of them go on the Head, and each hand and foot
// appears twice.
constexpr Fit kFits[] = {
    {"LeftArmBallon", "Body/ArmL/LeftHand"},
    {"RightArmBallon", "Body/ArmR/RightHand"},
    {"LeftBoots", "LegL/LeftFoot"},
    {"RightBoots", "LegR/RightFoot"},
    {"LeftPunkWrist", "Body/ArmL/LeftHand"},
    {"RightPunkWrist", "Body/ArmR/RightHand"},
    {"LeftSportShoes", "LegL/LeftFoot"},
    {"RightSportShoes", "LegR/RightFoot"},
    {"AdventureHat", "Body/Neck/Head"},
    {"Cap", "Body/Neck/Head"},
    {"Crown", "Body/Neck/Head"},
    {"VikingHat", "Body/Neck/Head"},
    {"SportHeadband", "Body/Neck/Head"},
    {"LeafPants", "Body/Hips"},
    {"Backpack", "Body/Back"},
    {"PunkHair", "Body/Neck/Head"},
};

// Nothing is taken off between rounds, so from LeftPunkWrist on a piece often meets a taken slot.
// The checks then hold only if the new piece has displaced the old one.
TEST_F(EquipmentTest, EveryPieceSitsExactlyOnItsSlot) {
    for (const Fit& f : kFits) {
        SCOPED_TRACE(f.piece);
        worn->LoadEquipment(f.piece);
        GameObject* s = slot(f.slot);
        ASSERT_TRUE(s);
        const auto* held = s->getComponent<BodyPart>()->equipment.get();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->gameObject().name(), std::string(f.piece) + "(Clone)");
        // The local offset must be exactly zero, while the world positions are compared with a
        // tolerance because they pass through the parents' float transforms.
        EXPECT_EQ(held->gameObject().transform().localPosition(), glm::vec3(0));
        EXPECT_NEAR(
            glm::distance(held->gameObject().transform().position(), s->transform().position()),
            0.0f, 1e-5f);
    }
    EXPECT_TRUE(problems.empty()) << problemText();
}

TEST_F(EquipmentTest, NothingWornListsNothing) {
    EXPECT_TRUE(worn->GetAllEquiped().empty());
}

// The right boot is put on first, yet the left one is listed first: the order comes from the slots
// and not from the order of loading.
TEST_F(EquipmentTest, ATwoPieceItemTakesBothSlotsInSlotOrder) {
    worn->LoadEquipment("RightBoots");
    worn->LoadEquipment("LeftBoots");
    EXPECT_EQ(worn->GetAllEquiped(), (Names{"LeftBoots", "RightBoots"}));
}

TEST_F(EquipmentTest, APieceForATakenSlotReplacesTheWornOne) {
    worn->LoadEquipment("Crown");
    GameObject* crown = &slot("Body/Neck/Head")->getComponent<BodyPart>()->equipment->gameObject();
    // The reference turns false once the object is destroyed, which the raw pointer cannot show.
    // It has to be taken before Cap replaces the crown.
    const engine::Ref<GameObject> crownRef(crown);
    worn->LoadEquipment("Cap");
    EXPECT_EQ(worn->GetAllEquiped(), (Names{"Cap"}));
    // The list is already right before this frame; the old object is only required to be gone
    // after it.
    eng.runFrames(1);
    EXPECT_FALSE(crownRef) << "the crown is gone from the scene";
}

TEST_F(EquipmentTest, AMissingTemplateOrACopyWithoutASlotLeavesNothingBehind) {
    const size_t before = eng.scene().roots().size();
    worn->LoadEquipment("NoSuchPiece");
    // A ball template has no Equipment.
    worn->LoadEquipment("../Player/Balls/Ball");
    eng.runFrames(1);
    EXPECT_EQ(eng.scene().roots().size(), before);
    EXPECT_TRUE(worn->GetAllEquiped().empty());
    // One problem for each of the two failed loads.
    EXPECT_EQ(problems.size(), 2u) << problemText();
}

TEST(EquipmentSlots, APieceGoesToTheFirstOfTwoSlotsOfTheSamePart) {
    engine::Engine eng;
    GameObject& character = eng.scene().createObject("Character");
    GameObject& first = eng.scene().createObject("First", &character);
    GameObject& second = eng.scene().createObject("Second", &character);
    first.addComponent<BodyPart>().part = BodyPart::BODY_PART::HEAD_UPPER;
    second.addComponent<BodyPart>().part = BodyPart::BODY_PART::HEAD_UPPER;
    auto& worn = character.addComponent<GlimmetEquipment>();
    eng.runFrames(1);
    GameObject& hat = eng.scene().createObject("Hat");
    // Placed away from the origin so that a zero local position afterwards proves the piece was
    // moved onto its slot.
    hat.transform().setPosition({3, 4, 5});
    auto& piece = hat.addComponent<Equipment>();
    piece.part = BodyPart::BODY_PART::HEAD_UPPER;
    ASSERT_TRUE(worn.ChangeEquipment(piece));
    EXPECT_EQ(hat.parent(), &first);
    EXPECT_EQ(hat.transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(worn.GetAllEquiped(), (Names{"Hat"}));
}

}  // namespace

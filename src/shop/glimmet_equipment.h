#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "shop/body_part.h"

// The pieces the player character wears, one per body slot. The slots are the BodyPart
// components on the character's object and below it that are active when this component
// starts, in hierarchy order; a piece goes to the first slot whose part equals the part its
// own template declares, replacing (destroying) what that slot held.
class GlimmetEquipment : public engine::Component {
  public:
    static constexpr const char* ITEM_PATH = "Prefabs/Items/";

    // Empty (nullopt) until the component has started.
    std::optional<std::vector<engine::Ref<BodyPart>>> parts;

    // Instantiates "Prefabs/Items/" + pieceName and puts it on. A template that is missing,
    // or a copy without an Equipment, is logged and leaves nothing in the scene; so does a
    // piece whose slot the character lacks.
    void LoadEquipment(const std::string& pieceName);
    // Attaches the piece to its slot: parented there keeping its world size, then placed
    // exactly on the slot. False (and nothing changed) before start or without a matching
    // slot.
    bool ChangeEquipment(Equipment& piece);
    // The names of the worn pieces ("Crown", without "(Clone)"), in slot order.
    std::vector<std::string> GetAllEquiped() const;

  protected:
    void start() override;
};

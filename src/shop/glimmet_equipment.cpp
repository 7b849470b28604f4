/*
 * Dresses the character by hanging piece objects under matching body slots. start() collects the
 * slots, LoadEquipment() makes a copy of a template, and ChangeEquipment() attaches it or refuses.
 * Each slot's equipment reference records what is worn there, and GetAllEquiped() reads the names
 * back from it.
 */
#include "shop/glimmet_equipment.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "services/zorvik.h"
#include "shop/shop_names.h"

GLIMMET_REGISTER_COMPONENT(GlimmetEquipment, "GlimmetEquipment");

void GlimmetEquipment::start() {
    std::vector<engine::Ref<BodyPart>> found;
    for (BodyPart* p : gameObject().getComponentsInChildren<BodyPart>()) found.emplace_back(p);
    // Assigned even when no slot was found: an empty list means started without slots, nullopt
    // means not started yet.
    parts = std::move(found);
}

void GlimmetEquipment::LoadEquipment(const std::string& pieceName) {
    const std::string path = ITEM_PATH + pieceName;
    const auto source = engine::Resources::load<engine::Template>(path);
    if (!source) {
        ZORVIK::LogError("Missing equipment template \"" + path + "\"; nothing is put on");
        return;
    }
    engine::GameObject* copy = engine::instantiate(*source);
    if (!copy) return;
    Equipment* piece = copy->getComponent<Equipment>();
    if (!piece) ZORVIK::LogError("\"" + path + "\" has no Equipment; nothing is put on");
    // A copy that is not worn would stand in the scene at the origin: it goes at once.
    if (!piece || !ChangeEquipment(*piece)) copy->scene().destroy(*copy);
}

bool GlimmetEquipment::ChangeEquipment(Equipment& piece) {
    if (!parts) return false;
    for (const engine::Ref<BodyPart>& ref : *parts) {
        BodyPart* slot = ref.get();
        if (!slot || slot->part != piece.part) continue;
        // Putting on the piece that the slot already holds must not destroy it, hence the second
        // test.
        if (Equipment* held = slot->equipment.get(); held && held != &piece)
            held->gameObject().scene().destroy(held->gameObject());
        engine::GameObject& go = piece.gameObject();
        go.setParent(&slot->gameObject(), true);
        // Done after setParent(), since local values are relative to the new parent. glm::quat
        // takes w first, so (1, 0, 0, 0) is no rotation.
        go.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        go.transform().setLocalPosition(glm::vec3(0));
        slot->equipment = &piece;
        return true;
    }
    return false;
}

std::vector<std::string> GlimmetEquipment::GetAllEquiped() const {
    std::vector<std::string> names;
    if (!parts) return names;
    // Empty slots are skipped, so positions do not match those in parts: three slots with the
    // middle one empty give two names.
    for (const engine::Ref<BodyPart>& ref : *parts)
        if (const BodyPart* slot = ref.get())
            if (const Equipment* held = slot->equipment.get())
                names.push_back(withoutClone(held->gameObject().name()));
    return names;
}

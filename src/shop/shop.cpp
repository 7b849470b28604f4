#include "shop/shop.h"

#include "assets/sound_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "ui/currency.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(Shop, "Shop");

void Shop::readFields(engine::FieldReader& r) {
    r("back", back);
    r("anim", anim);
}

void Shop::Init() {
    const engine::Ref<Shop> self(this);
    if (engine::Button* b = back.get())
        b->onClick.add([self] {
            if (self) self->Back();
        });
}

void Shop::Back() {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(Enums::SFX::DECLINE);
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    ui->PlayView();
    if (Currency* c = ui->uiCurrency.get()) c->ToPosition(false);
    ui->UITransition(anim.get(), "Exit", Enums::UISTATE::MAINMENU, true);
}

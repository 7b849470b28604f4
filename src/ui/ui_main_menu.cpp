/*
 * Handles the main menu's sound and vibration switches and the way into the shop. The switches
 * have no state here: they are flags in UIManager's userData, and this code reads and flips them
 * and picks the matching sprite. Init wires the buttons and then applies the flags, so userData
 * must be loaded before it runs.
 */
#include "ui/ui_main_menu.h"

#include "assets/sound_manager.h"
#include "platform/anim/animation_events.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text.h"
#include "play/game_services.h"
#include "ui/ui_manager.h"

GLIMMET_REGISTER_COMPONENT(UIMainMenu, "UIMainMenu");
GLIMMET_ANIMATION_EVENT(UIMainMenu, "InactiveThis", &UIMainMenu::InactiveThis);

namespace {

void show(const engine::Ref<engine::Button>& button,
          const std::shared_ptr<const engine::Sprite>& sprite) {
    if (engine::Button* b = button.get())
        if (engine::Image* image = b->image()) image->sprite = sprite;
}

}  // namespace

void UIMainMenu::readFields(engine::FieldReader& r) {
    r("sound", sound);
    r("vibrate", vibrate);
    r("shop", shop);
    r("soundSprite", soundSprite);
    r("vibrateSprite", vibrateSprite);
    r("anim", anim);
    r("shopNotification", shopNotification);
}

void UIMainMenu::Init() {
    const engine::Ref<UIMainMenu> self(this);
    auto wire = [&self](const engine::Ref<engine::Button>& button, void (UIMainMenu::*op)()) {
        if (engine::Button* b = button.get())
            b->onClick.add([self, op] {
                if (UIMainMenu* m = self.get()) (m->*op)();
            });
    };
    wire(vibrate, &UIMainMenu::Vibrate);
    wire(sound, &UIMainMenu::Sound);
    wire(shop, &UIMainMenu::Shop);
    LoadSound();
    LoadVib();
}

void UIMainMenu::LoadSound() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // Sound on picks [1], off picks [0].
    show(sound, soundSprite[ui->userData.sound ? 1 : 0]);
    // MuteSound is given the flag as it is: true when the sound is on.
    if (SoundManager* s = SoundManager::Instance.get()) s->MuteSound(ui->userData.sound);
}

void UIMainMenu::LoadVib() {
    // The pair is ordered the other way round from the sound pair: vibration on picks [0], off
    // picks [1].
    if (UIManager* ui = UIManager::Instance.get())
        show(vibrate, vibrateSprite[ui->userData.vibrate ? 0 : 1]);
}

void UIMainMenu::Sound() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    // A reference, so the change lands in UIManager's record and not in a copy.
    UserData& record = ui->userData;
    if (record.sound) {
        record.sound = false;
        show(sound, soundSprite[0]);
        playSound(Enums::SFX::DECLINE);
    } else {
        record.sound = true;
        show(sound, soundSprite[1]);
        playSound(Enums::SFX::ACCEPT);
    }
    // Comes after playSound, so on switching off, the DECLINE sound is requested before the new
    // setting is applied.
    if (SoundManager* s = SoundManager::Instance.get()) s->MuteSound(record.sound);
}

void UIMainMenu::Vibrate() {
    UIManager* ui = UIManager::Instance.get();
    if (!ui) return;
    UserData& record = ui->userData;
    if (record.vibrate) {
        show(vibrate, vibrateSprite[1]);
        record.vibrate = false;
        // Saved at once, before the sound, so the choice does not wait for the next save
        // elsewhere.
        record.Save();
        playSound(Enums::SFX::DECLINE);
    } else {
        show(vibrate, vibrateSprite[0]);
        record.vibrate = true;
        record.Save();
        playSound(Enums::SFX::ACCEPT);
    }
}

void UIMainMenu::Shop() {
    playSound(Enums::SFX::ACCEPT);
    // The stage flag has no effect here, as the SHOP state does not read it.
    if (UIManager* ui = UIManager::Instance.get())
        ui->UITransition(anim.get(), "Exit", Enums::UISTATE::SHOP, true);
}

void UIMainMenu::SetUIAnimation(const std::string& s) {
    if (engine::Animator* a = anim.get()) a->play(s);
}

// Called by name from an animation. The MAINMENU state switches the menu on again.
void UIMainMenu::InactiveThis() {
    gameObject().setActive(false);
}

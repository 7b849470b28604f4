#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Button;
class GameObject;
struct Sprite;
}  // namespace engine

// The main menu over the built stage, waiting for the tap that starts play (the screen
// controller handles that tap): the sound and vibration switches, the shop button with its
// badge, and the title.
class UIMainMenu : public engine::Component {
  public:
    using SpritePair = std::array<std::shared_ptr<const engine::Sprite>, 2>;

    engine::Ref<engine::Button> sound;
    engine::Ref<engine::Button> vibrate;
    engine::Ref<engine::Button> shop;
    SpritePair soundSprite;    // [0] sound off, [1] sound on
    SpritePair vibrateSprite;  // [0] vibration on, [1] vibration off
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> shopNotification;  // badge the shop shows and hides

    // Once at start-up: wires the buttons and applies the saved switches.
    void Init();
    void LoadSound();
    void LoadVib();
    void Sound();
    void Vibrate();
    void Shop();
    void Option() {}
    // For the screen's animations.
    void SetUIAnimation(const std::string& s);
    void InactiveThis();

    void readFields(engine::FieldReader& r) override;
};

#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
}

// Small parts of the gameplay overlay that its animations and the overlay address.

// One marker of the stage progress bar: obj is its filled look, played "Go" when its section
// is finished.
class UISection : public engine::Component {
  public:
    engine::Ref<engine::GameObject> obj;

    void PlaySection(const std::string& s);
    void ActiveObj();
    void InactiveObj();

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;

  private:
    engine::Ref<engine::Animator> section;
};

// The remaining-catches counter, moved by its animations.
class UITotalEnemy : public engine::Component {
  public:
    void ToPosition(bool isUp);
    void SetObjFalse();

    void readFields(engine::FieldReader& r) override;

  private:
    engine::Ref<engine::Animator> animator;
};

// A gem icon that its animation puts away at the end.
class AnimGem : public engine::Component {
  public:
    void SetObj();
};

// The tutorial hint shown with the main menu; it puts itself away once play starts.
class UITutorial : public engine::Component {
  protected:
    void update() override;
};

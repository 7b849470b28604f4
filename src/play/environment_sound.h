#pragma once

#include <optional>

#include "assets/sfx.h"
#include "platform/core/component.h"

// The impact sound of a prop, chosen by its kind `soundEnvi`:
//   1 ball bounce, 2 metal, 3 barrel (wood), 5 stone: played when a ball touches the prop;
//   4 grass: played when a ball enters the prop's trigger;
//   6 or more: becomes 1 at the first contact with anything, then sounds as 1;
//   0 or less: silent.
// Nothing happens (and the kind is kept) while there is no SoundManager.
//
// Template fields: "soundEnvi" (int). Put it on the object that carries the prop's collider
// (or its rigid body).
class EnvironmentSound : public engine::Component {
  public:
    int soundEnvi = 0;

    // The sound a ball's contact plays for a kind of 1 to 5, if any.
    static std::optional<Enums::SFX> ContactSound(int soundEnvi);

    void readFields(engine::FieldReader& r) override;

  protected:
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;
};

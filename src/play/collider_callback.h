#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"

// Relays the contacts and triggers of the collider on its object to whoever listens (the
// ragdoll targets and the catcher listen to their body parts). Handlers run in the order they
// were added.
class ColliderCallback : public engine::Component {
  public:
    using ContactHandler = std::function<void(const engine::Collision&)>;
    using TriggerHandler = std::function<void(engine::Collider&)>;

    // Returns an id for removal.
    int AddContactEnter(ContactHandler handler);
    void RemoveContactEnter(int id);
    int AddTriggerEnter(TriggerHandler handler);
    void RemoveTriggerEnter(int id);

  protected:
    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

  private:
    std::vector<std::pair<int, ContactHandler>> contactEnter_;
    std::vector<std::pair<int, TriggerHandler>> triggerEnter_;
    int nextId_ = 1;
};

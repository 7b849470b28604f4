/*
 * Keeps two lists of handlers, one for contacts and one for triggers, and calls each handler in
 * its list when the matching physics event arrives. Both lists draw their ids from one counter, so
 * an id is unique across the two.
 */
#include "play/collider_callback.h"

#include <algorithm>

#include "platform/physics/collision.h"
#include "platform/resources/component_registry.h"

GLIMMET_REGISTER_COMPONENT(ColliderCallback, "ColliderCallback");

int ColliderCallback::AddContactEnter(ContactHandler handler) {
    contactEnter_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

// An id that is not in the contact list, such as a trigger id, removes nothing.
void ColliderCallback::RemoveContactEnter(int id) {
    std::erase_if(contactEnter_, [id](const auto& h) { return h.first == id; });
}

int ColliderCallback::AddTriggerEnter(TriggerHandler handler) {
    triggerEnter_.emplace_back(nextId_, std::move(handler));
    return nextId_++;
}

void ColliderCallback::RemoveTriggerEnter(int id) {
    std::erase_if(triggerEnter_, [id](const auto& h) { return h.first == id; });
}

void ColliderCallback::onCollisionEnter(const engine::Collision& collision) {
    // A snapshot: a handler may add or remove handlers.
    const auto handlers = contactEnter_;
    for (const auto& [id, handler] : handlers) handler(collision);
}

void ColliderCallback::onTriggerEnter(engine::Collider& other) {
    const auto handlers = triggerEnter_;
    for (const auto& [id, handler] : handlers) handler(other);
}

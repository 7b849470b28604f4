/*
 * Resolves a contact to one object, preferring the rigid body's owner; null when all three
 * references are empty.
 */
#include "play/contact.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

engine::GameObject* touchingObject(const engine::Collision& contact) {
    if (engine::RigidBody* body = contact.rigidbody.get()) return &body->gameObject();
    if (engine::Collider* c = contact.collider.get()) return &c->gameObject();
    return contact.gameObject.get();
}

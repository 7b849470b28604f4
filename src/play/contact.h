#pragma once

#include "platform/physics/collision.h"

// The object that touched: the owner of the other rigid body, or the other collider's object
// when it has none.
engine::GameObject* touchingObject(const engine::Collision& contact);

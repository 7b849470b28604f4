#pragma once

#include "platform/core/component.h"

// Marks an object as ground. It has no fields and does nothing; scene objects carry it so
// that the ground can be told apart from props.
class Floor : public engine::Component {};

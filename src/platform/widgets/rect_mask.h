#pragma once

#include "platform/core/component.h"

namespace engine {

// Cuts the drawing of everything below its object (its own graphics included) to the
// object's rectangle, and lets pointer hits reach those elements only inside it: the
// viewport of a scroll view. Masks nest by intersection.
class RectMask : public Component {};

}  // namespace engine

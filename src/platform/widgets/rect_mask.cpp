/*
 * Registers RectMask by name; the class itself adds no code.
 */
#include "platform/widgets/rect_mask.h"

#include "platform/resources/component_registry.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(RectMask, "RectMask");

}  // namespace engine

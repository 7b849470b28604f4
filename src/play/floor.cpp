/*
 * Registers the fieldless Floor component under the name "Floor".
 */
#include "play/floor.h"

#include "platform/resources/component_registry.h"

GLIMMET_REGISTER_COMPONENT(Floor, "Floor");

/*
 * Arranges children on demand, repeating with a fresh frame when the first pass resized the
 * object.
 */
#include "platform/widgets/layout_group.h"

#include "platform/core/game_object.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

void LayoutGroup::layoutNow() {
    if (!isActiveAndEnabled()) return;
    if (arrange(frameOf(gameObject()))) arrange(frameOf(gameObject()));
}

}  // namespace engine

/*
 * Lays out an object's active children in a row by rewriting their RectTransform placements from
 * the object's current frame. arrange measures the children into two parallel lists, applies the
 * width and height controls, and then either resizes the object and returns true, or writes the
 * placements and returns false. After a true result the children are not yet placed, so the caller
 * must run it again with a fresh frame.
 */
#include "platform/widgets/horizontal_layout_group.h"

#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup");

bool HorizontalLayoutGroup::arrange(const ElementFrame& own) {
    std::vector<RectTransform*> items;
    std::vector<glm::vec2> sizes;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf() || child->getComponent<Canvas>()) continue;
        RectTransform* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        items.push_back(rt);
        // Resolved against the row's own frame, so a child whose anchors stretch with the row is
        // measured at its actual size.
        sizes.push_back(placeChild(own, rt->placement, glm::vec2(1.0f)).local.size());
    }
    const float n = float(items.size());
    const UiRect& local = own.local;
    const float innerWidth = local.width() - padding.x - padding.y;
    const float innerHeight = local.height() - padding.z - padding.w;
    const float gaps = n > 0 ? spacing * (n - 1) : 0.0f;
    // With an inner width of 320, three children and spacing 10, each gets (320 - 20) / 3 = 100.
    if (childControlWidth && n > 0)
        for (glm::vec2& s : sizes) s.x = (innerWidth - gaps) / n;
    if (childControlHeight)
        for (glm::vec2& s : sizes) s.y = innerHeight;

    float total = gaps;
    for (const glm::vec2& s : sizes) total += s.x;

    if (fitWidth) {
        const float wanted = total + padding.x + padding.y;
        if (RectTransform* self = gameObject().getComponent<RectTransform>();
            self && std::abs(wanted - local.width()) > 1e-3f) {
            // Adding the difference instead of assigning the wanted width also works when the
            // object's anchors stretch and sizeDelta is not the width itself. The tolerance above
            // keeps rounding noise from counting as a resize on each pass.
            self->placement.sizeDelta.x += wanted - local.width();
            return true;
        }
    }

    float slotExtra = 0.0f, cursor = local.min.x + padding.x;
    // An inner width of 300 with two 50 wide children and no spacing leaves 200 spare, so each
    // slot gains 100.
    if (childForceExpandWidth && !childControlWidth && total < innerWidth && n > 0)
        slotExtra = (innerWidth - total) / n;
    else
        cursor += (innerWidth - total) * childAlignment.x;
    const float top = local.max.y - padding.z;
    for (size_t i = 0; i < items.size(); ++i) {
        RectPlacement& p = items[i]->placement;
        const glm::vec2 size = sizes[i];
        const float left = cursor + slotExtra * childAlignment.x;
        const float childTop = top - (innerHeight - size.y) * childAlignment.y;
        p.anchorMin = p.anchorMax = {0.0f, 1.0f};
        p.sizeDelta = size;
        // The offset runs from the row's top-left corner to the child's pivot; y points up, so a
        // child below the top edge gets a negative y.
        p.anchoredPosition = {left + p.pivot.x * size.x - local.min.x,
                              childTop - (1.0f - p.pivot.y) * size.y - local.max.y};
        cursor += size.x + slotExtra + spacing;
    }
    return false;
}

void HorizontalLayoutGroup::readFields(FieldReader& r) {
    r("padding", padding);
    r("spacing", spacing);
    r("childAlignment", childAlignment,
      {{"UpperLeft", {0.0f, 0.0f}},
       {"UpperCenter", {0.5f, 0.0f}},
       {"UpperRight", {1.0f, 0.0f}},
       {"MiddleLeft", {0.0f, 0.5f}},
       {"MiddleCenter", {0.5f, 0.5f}},
       {"MiddleRight", {1.0f, 0.5f}},
       {"LowerLeft", {0.0f, 1.0f}},
       {"LowerCenter", {0.5f, 1.0f}},
       {"LowerRight", {1.0f, 1.0f}}});
    r("childControlWidth", childControlWidth);
    r("childControlHeight", childControlHeight);
    r("childForceExpandWidth", childForceExpandWidth);
    r("fitWidth", fitWidth);
}

}  // namespace engine

/*
 * Lays out children in a row or a column with one shared routine, arrangeLine, which the two group
 * classes call with their own axis, expansion and fit settings. It measures the children, applies
 * the size controls, and then either resizes the object and returns true before placing anything,
 * or writes the placements and returns false. After a true result it has to run again with a fresh
 * frame. The classes read their common fields through readLineFields and add their own two.
 */
#include "platform/widgets/linear_layout_group.h"

#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup");
GLIMMET_REGISTER_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup");

// Lengths below are measured from the rectangle's top-left corner, x to the right and y
// down, so one walk serves both directions: `m` indexes the line's axis, `c` the other.
bool LinearLayoutGroup::arrangeLine(const ElementFrame& own, Axis axis, bool forceExpand,
                                    bool fit) {
    // Index 0 is x and 1 is y, for the glm vectors as well as for the control flags below.
    const int m = axis == Axis::Row ? 0 : 1;
    const int c = 1 - m;
    std::vector<RectTransform*> items;
    std::vector<glm::vec2> sizes;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf() || child->getComponent<Canvas>()) continue;
        RectTransform* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        items.push_back(rt);
        sizes.push_back(placeChild(own, rt->placement, glm::vec2(1.0f)).local.size());
    }
    const float n = float(items.size());
    const glm::vec2 extent = own.local.size();
    // Regroups the padding by axis: left 1, right 2, top 3, bottom 4 gives lead (1, 3) and trail
    // (2, 4).
    const glm::vec2 lead{padding.x, padding.z}, trail{padding.y, padding.w};
    const glm::vec2 inner = extent - lead - trail;
    const bool control[2] = {childControlWidth, childControlHeight};
    const float gaps = n > 0 ? spacing * (n - 1) : 0.0f;
    // In a column with inner height 230, three children and spacing 10, each becomes (230 - 20) /
    // 3 = 70 high.
    if (control[m] && n > 0)
        for (glm::vec2& s : sizes) s[m] = (inner[m] - gaps) / n;
    if (control[c])
        for (glm::vec2& s : sizes) s[c] = inner[c];

    float total = gaps;
    for (const glm::vec2& s : sizes) total += s[m];

    if (fit) {
        const float wanted = total + lead[m] + trail[m];
        if (RectTransform* self = gameObject().getComponent<RectTransform>();
            self && std::abs(wanted - extent[m]) > 1e-3f) {
            // Changes the size by the difference, since with stretched anchors sizeDelta is not
            // the full length. The children wait for the next call, because the frame passed in no
            // longer matches the object.
            self->placement.sizeDelta[m] += wanted - extent[m];
            return true;
        }
    }

    float slotExtra = 0.0f, cursor = lead[m];
    // Expansion applies only when there is length to spare. Otherwise the whole line is shifted by
    // its alignment, and an overflowing line gives a negative shift: 40 too long and centred, it
    // starts 20 before the inner edge.
    if (forceExpand && !control[m] && total < inner[m] && n > 0)
        slotExtra = (inner[m] - total) / n;
    else
        cursor += (inner[m] - total) * childAlignment[m];
    for (size_t i = 0; i < items.size(); ++i) {
        RectPlacement& p = items[i]->placement;
        const glm::vec2 size = sizes[i];
        glm::vec2 corner;  // the child's top-left corner
        // The spare length belongs to the child's slot, so alignment 0.5 puts half of it before
        // the child and leaves half after.
        corner[m] = cursor + slotExtra * childAlignment[m];
        corner[c] = lead[c] + (inner[c] - size[c]) * childAlignment[c];
        p.anchorMin = p.anchorMax = {0.0f, 1.0f};
        p.sizeDelta = size;
        // Turns the y-down corner into a y-up offset of the pivot from the top-left anchor:
        // corner.y 20, height 40 and pivot.y 0.5 give -40.
        p.anchoredPosition = {corner.x + p.pivot.x * size.x,
                              -corner.y - (1.0f - p.pivot.y) * size.y};
        // Advances by the whole slot, not by the child alone, so the next child starts after the
        // unused part too.
        cursor += size[m] + slotExtra + spacing;
    }
    return false;
}

void LinearLayoutGroup::readLineFields(FieldReader& r) {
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
}

bool HorizontalLayoutGroup::arrange(const ElementFrame& own) {
    return arrangeLine(own, Axis::Row, childForceExpandWidth, fitWidth);
}

void HorizontalLayoutGroup::readFields(FieldReader& r) {
    readLineFields(r);
    r("childForceExpandWidth", childForceExpandWidth);
    r("fitWidth", fitWidth);
}

bool VerticalLayoutGroup::arrange(const ElementFrame& own) {
    return arrangeLine(own, Axis::Column, childForceExpandHeight, fitHeight);
}

void VerticalLayoutGroup::readFields(FieldReader& r) {
    readLineFields(r);
    r("childForceExpandHeight", childForceExpandHeight);
    r("fitHeight", fitHeight);
}

}  // namespace engine

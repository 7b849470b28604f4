#pragma once

#include <glm/glm.hpp>

#include "platform/widgets/layout_group.h"

namespace engine {

// Places the active children that have a RectTransform in a row, in sibling order, left to
// right, inside the object's rectangle less the padding, spacing between them. Placed
// children are anchored to the row's top-left corner.
//   Width: each child keeps its own width, or with childControlWidth all share the inner width
//   equally. With childForceExpandWidth (and own widths) the spare width is split into equal
//   slots, each child aligned inside its slot.
//   Height: a child keeps its own height, or with childControlHeight takes the inner height.
//   childAlignment aligns the row (horizontally, also when it overflows) and each child
//   (vertically) in the inner rectangle.
//   fitWidth resizes the object to the row's width plus padding (content of a scroll view).
//
// Template fields: "padding" ([left, right, top, bottom]), "spacing", "childAlignment"
// (Text's anchor names: "UpperLeft" ... "LowerRight"), "childControlWidth",
// "childControlHeight", "childForceExpandWidth", "fitWidth".
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    float spacing = 0.0f;
    // Fractions: x 0 left .. 1 right; y 0 upper .. 1 lower.
    glm::vec2 childAlignment{0.0f, 0.0f};
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool fitWidth = false;

    bool arrange(const ElementFrame& own) override;
    void readFields(FieldReader& r) override;
};

}  // namespace engine

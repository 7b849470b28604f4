#pragma once

#include <glm/glm.hpp>

#include "platform/widgets/layout_group.h"

namespace engine {

// Places the active children that have a RectTransform in a line, in sibling order: a row
// left to right or a column top to bottom, inside the object's rectangle less the padding,
// spacing between them. Placed children are anchored to the rectangle's top-left corner.
//   Along the line: each child keeps its own length, or with the line's childControl flag
//   all share the inner length equally. With forced expansion (and own lengths) the spare
//   length is split into equal slots, each child aligned inside its slot.
//   Across the line: a child keeps its own size, or with the other childControl flag takes
//   the inner size.
//   childAlignment aligns the line (also when it overflows) and each child across it.
//   Fitting resizes the object to the line's length plus padding, so a panel or a scroll
//   view's content closes up around the children shown.
//
// Template fields: "padding" ([left, right, top, bottom]), "spacing", "childAlignment"
// (Text's anchor names: "UpperLeft" ... "LowerRight"), "childControlWidth",
// "childControlHeight", and for a row "childForceExpandWidth", "fitWidth", for a column
// "childForceExpandHeight", "fitHeight".
class LinearLayoutGroup : public LayoutGroup {
  public:
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    float spacing = 0.0f;
    // Fractions: x 0 left .. 1 right; y 0 upper .. 1 lower.
    glm::vec2 childAlignment{0.0f, 0.0f};
    bool childControlWidth = false;
    bool childControlHeight = false;

  protected:
    enum class Axis { Row, Column };
    bool arrangeLine(const ElementFrame& own, Axis axis, bool forceExpand, bool fit);
    void readLineFields(FieldReader& r);
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
  public:
    bool childForceExpandWidth = false;
    bool fitWidth = false;

    bool arrange(const ElementFrame& own) override;
    void readFields(FieldReader& r) override;
};

class VerticalLayoutGroup : public LinearLayoutGroup {
  public:
    bool childForceExpandHeight = false;
    bool fitHeight = false;

    bool arrange(const ElementFrame& own) override;
    void readFields(FieldReader& r) override;
};

}  // namespace engine

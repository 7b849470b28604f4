#pragma once

#include "platform/core/component.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

// A component that places the children of its object. The canvas calls arrange each time
// its walk reaches the object (before the children are visited), so placements written by
// game code take effect in the same walk. Game code that must read a child's placement
// before the next walk calls layoutNow().
class LayoutGroup : public Component {
  public:
    // Writes the children's placements from the object's frame. May resize the object
    // itself; returns true when it did (the walk then places the object again).
    virtual bool arrange(const ElementFrame& own) = 0;
    void layoutNow();
};

}  // namespace engine

/*
 * Turns a child's anchors, pivot and size into a rectangle around its pivot and a place on the
 * screen.
 */
#include "platform/widgets/ui_geometry.h"

namespace engine {

ElementFrame placeChild(const ElementFrame& parent, const RectPlacement& p, glm::vec2 localScale) {
    const glm::vec2 parentMin = parent.local.min, parentSize = parent.local.size();
    const glm::vec2 anchorLow = parentMin + p.anchorMin * parentSize;
    const glm::vec2 anchorHigh = parentMin + p.anchorMax * parentSize;
    // With anchors 0 and 1 in a parent 200 wide, sizeDelta -20 gives 180.
    const glm::vec2 size = anchorHigh - anchorLow + p.sizeDelta;
    const glm::vec2 pivotInParent =
        anchorLow + (anchorHigh - anchorLow) * p.pivot + p.anchoredPosition;
    ElementFrame f;
    // Size 100 with pivot 0.25 spans -25 to 75.
    f.local = {-p.pivot * size, (glm::vec2(1.0f) - p.pivot) * size};
    f.origin = parent.toScreen(pivotInParent);
    f.scale = parent.scale * localScale;
    return f;
}

}  // namespace engine

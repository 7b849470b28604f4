#pragma once

#include <string_view>

#include "platform/core/animatable.h"
#include "platform/core/component.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

class GameObject;

// Places a user-interface element inside its parent's rectangle (see RectPlacement). The
// scale comes from the object's Transform (x and y of its local scale, around the pivot);
// its local position and rotation play no part. An object of a canvas tree without a
// RectTransform fills its parent.
//
// Template fields: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" ([x, y]).
// Animation channels: "anchoredPosition.x", "anchoredPosition.y", "sizeDelta.x", "sizeDelta.y",
// "scale" (uniform), "scale.x", "scale.y".
class RectTransform : public Component, public Animatable {
  public:
    RectPlacement placement;

    glm::vec2& anchoredPosition() { return placement.anchoredPosition; }
    const glm::vec2& anchoredPosition() const { return placement.anchoredPosition; }
    void setAnchoredPosition(glm::vec2 p) { placement.anchoredPosition = p; }
    glm::vec2& sizeDelta() { return placement.sizeDelta; }
    void setSizeDelta(glm::vec2 s) { placement.sizeDelta = s; }
    void setAnchors(glm::vec2 min, glm::vec2 max) {
        placement.anchorMin = min;
        placement.anchorMax = max;
    }
    void setPivot(glm::vec2 p) { placement.pivot = p; }

    // The rectangle in its own units, relative to the pivot (reads the parents' sizes now).
    UiRect rect() const { return frame().local; }
    glm::vec2 size() const { return rect().size(); }
    // Gives the rectangle this size along one axis (0: x, 1: y) whatever the anchors.
    void setSizeWithCurrentAnchors(int axis, float size);
    // Placement on the screen now, and the rectangle in screen pixels.
    ElementFrame frame() const;
    UiRect screenRect() const { return frame().screen(); }

    void readFields(FieldReader& r) override;
    bool setAnimatedValue(std::string_view channel, float value) override;
};

// The placement of an object of a canvas tree (its RectTransform's, or filling its parent).
RectPlacement placementOf(const GameObject& go);
glm::vec2 uiScaleOf(const GameObject& go);
// The frame of any object of a canvas tree: a canvas gives the root frame; a tree outside
// any canvas is placed on the whole screen at scale 1.
ElementFrame frameOf(const GameObject& go);

}  // namespace engine

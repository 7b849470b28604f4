/*
 * Finds where an element of a canvas tree lies by walking up its parents and placing each object
 * inside the one above. The walk ends at a canvas, which supplies its own root frame, or at a
 * parentless object, which is placed on the whole screen. Frames are worked out afresh on each
 * call, so a changed placement or scale shows in the next query.
 */
#include "platform/widgets/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/render/painter2d.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/canvas.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(RectTransform, "RectTransform");

RectPlacement placementOf(const GameObject& go) {
    const RectTransform* rt = go.getComponent<RectTransform>();
    return rt ? rt->placement : RectPlacement::fill();
}

glm::vec2 uiScaleOf(const GameObject& go) {
    const glm::vec3& s = go.transform().localScale();
    return {s.x, s.y};
}

// Recursive: the parent's frame has to be known before this object can be placed in it, so the
// cost grows with the depth below the canvas.
ElementFrame frameOf(const GameObject& go) {
    if (const Canvas* canvas = go.getComponent<Canvas>()) return canvas->rootFrame();
    ElementFrame parent;
    if (const GameObject* p = go.parent()) {
        parent = frameOf(*p);
    } else {
        const glm::vec2 screen = glm::vec2(screenSize());
        // A stand-alone tree gets a rectangle centred on its origin: a screen of 800 by 600 gives
        // (-400, -300) to (400, 300), with (400, 300) as the second value.
        parent = {{-screen * 0.5f, screen * 0.5f}, screen * 0.5f, glm::vec2(1.0f)};
    }
    return placeChild(parent, placementOf(go), uiScaleOf(go));
}

ElementFrame RectTransform::frame() const {
    return frameOf(gameObject());
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
    // Adds only the difference, so the share of the size that comes from the anchors is kept. A
    // width of 300 with a sizeDelta of -20, asked to be 250, ends with a sizeDelta of -70.
    placement.sizeDelta[axis] += size - rect().size()[axis];
}

void RectTransform::readFields(FieldReader& r) {
    r("anchorMin", placement.anchorMin);
    r("anchorMax", placement.anchorMax);
    r("pivot", placement.pivot);
    r("anchoredPosition", placement.anchoredPosition);
    r("sizeDelta", placement.sizeDelta);
}

bool RectTransform::setAnimatedValue(std::string_view channel, float value) {
    Transform& t = transform();
    // Read first so that a channel for one axis can write the other two back unchanged.
    glm::vec3 scale = t.localScale();
    if (channel == "anchoredPosition.x")
        placement.anchoredPosition.x = value;
    else if (channel == "anchoredPosition.y")
        placement.anchoredPosition.y = value;
    else if (channel == "sizeDelta.x")
        placement.sizeDelta.x = value;
    else if (channel == "sizeDelta.y")
        placement.sizeDelta.y = value;
    else if (channel == "scale")
        t.setLocalScale(glm::vec3(value));
    else if (channel == "scale.x")
        t.setLocalScale({value, scale.y, scale.z});
    else if (channel == "scale.y")
        t.setLocalScale({scale.x, value, scale.z});
    else
        return false;
    return true;
}

}  // namespace engine

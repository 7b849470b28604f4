#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/painter2d.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

class GameObject;

// The root of a user-interface tree, drawn over the 3-D picture. Its units are those of a
// reference resolution (600 x 960 by default) scaled to the window: the scale factor is
// 2^lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight), so 0 matches the width, 1 the
// height. The canvas rectangle fills the window (screenSize() / scaleFactor units).
//
// Drawing walks the tree in hierarchy order (an object, then its children in sibling
// order), so later siblings draw on top; inactive objects and their children are skipped.
// A child object with a Canvas of its own is a separate root and is drawn by that canvas.
// Layout groups arrange their children as the walk reaches them; canvas groups pass their
// alpha and raycast blocking down; the drawing walk also gives buttons their pressed scale
// and disabled greys (see Button).
//
// Template fields: "referenceResolution" ([w, h]), "matchWidthOrHeight" (0..1),
// "sortOrder" (canvases of higher order draw later and are hit first).
class Canvas : public Component, public OverlayDrawer {
  public:
    glm::vec2 referenceResolution{600.0f, 960.0f};
    float matchWidthOrHeight = 0.0f;
    int sortOrder = 0;

    ~Canvas() override;

    float scaleFactor() const;
    // The frame of the canvas object itself: its rectangle in canvas units around the
    // window's centre.
    ElementFrame rootFrame() const;

    // Visits every active object of the tree in drawing order with its state: frame, clip
    // rectangle, group alpha and raycast blocking. The walk for drawing adds the buttons'
    // looks (pressed scale, disabled greys), which the walk for hits leaves out, so that a
    // pressed button does not shrink away from the pointer. The walk for layout only arranges
    // the layout groups: its states carry frames alone (no alpha, raycasts or clip).
    enum class Purpose { Hits, Drawing, Layout };
    using Visitor = std::function<void(GameObject& go, const ElementState& state)>;
    void walk(const Visitor& visit, Purpose purpose = Purpose::Hits);

    int overlayOrder() const override { return sortOrder; }
    void drawOverlay(Painter2D& painter) override;

    // Enabled canvases, bottom first (the order they draw in).
    static std::vector<Canvas*> activeCanvases();

    void readFields(FieldReader& r) override;

  protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine

/*
 * Computes the frame of the canvas from the window size and walks the object tree, handing each
 * object's frame, clip, alpha and raycast state to a visitor. Drawing and hit testing share this
 * walk, so both see the same placement apart from the button looks. State flows downwards only: a
 * node changes its own copy, and its children start from that copy. Enabled canvases register as
 * overlay drawers, and activeCanvases() finds them through that same list.
 */
#include "platform/widgets/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas_group.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/layout_group.h"
#include "platform/widgets/rect_mask.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Canvas, "Canvas");

namespace {

// Large enough to clip nothing, yet finite, so that the width of the root clip, 2e30, still fits
// in a float.
constexpr float kUnbounded = 1e30f;

// The frame scaled by s around the centre of its rectangle.
ElementFrame scaledAboutCentre(const ElementFrame& f, float s) {
    const glm::vec2 centre = f.local.center();
    ElementFrame out = f;
    out.scale = f.scale * s;
    // Chooses the origin that keeps the centre on the same pixel: if centre 10 lands at 120 and
    // the new scale is 1, the origin becomes 110, and 110 + 1 * 10 is 120 again.
    out.origin = f.toScreen(centre) - out.scale * centre;
    return out;
}

struct Walk {
    const Canvas::Visitor& visit;
    Canvas::Purpose purpose;

    // Group alpha and raycasts, the mask's clip and, for drawing, the button's look.
    void look(GameObject& go, ElementState& state) const {
        if (go.getComponent<CanvasGroup>())
            for (const CanvasGroup* g : go.getComponents<CanvasGroup>()) {
                if (!g->enabled()) continue;
                // Nested groups multiply, so 0.5 inside 0.5 gives 0.25. Raycasts work differently:
                // once a group has blocked them, no group further down can turn them back on.
                state.alpha *= g->alpha();
                state.raycasts = state.raycasts && g->blocksRaycasts;
            }
        // The clip is narrowed before the object is visited, so a mask cuts its own graphics as
        // well as its children. It also comes before the button scaling below, so a mask on a
        // pressed button keeps its full size.
        if (auto* mask = go.getComponent<RectMask>(); mask && mask->isActiveAndEnabled())
            state.clip = state.clip.intersect(state.frame.screen());
        if (purpose == Canvas::Purpose::Drawing)
            if (const Button* b = go.getComponent<Button>(); b && b->isActiveAndEnabled()) {
                if (b->drawScale() != 1.0f)
                    state.frame = scaledAboutCentre(state.frame, b->drawScale());
                state.saturation *= b->drawSaturation();
            }
    }

    // The parent's frame and state come in; state.frame is the object's own placement.
    void node(GameObject& go, const ElementFrame& parent, ElementState state, bool root) const {
        if (!go.activeInHierarchy()) return;
        if (auto* group = go.getComponent<LayoutGroup>(); group && group->isActiveAndEnabled()) {
            // When arrange() returns true, the object's placement is read again and its children
            // are arranged a second time in the new frame. The root is left out because its frame
            // comes from the window, not from a parent.
            if (group->arrange(state.frame) && !root) {
                state.frame = placeChild(parent, placementOf(go), uiScaleOf(go));
                group->arrange(state.frame);
            }
        }
        // This must follow the arranging above, which needs the unscaled frame. The children below
        // are then placed in the frame look() may have scaled, which is how a pressed button
        // shrinks everything under it.
        if (purpose != Canvas::Purpose::Layout) {
            look(go, state);
            visit(go, state);
        }
        for (GameObject* child : go.children()) {
            if (child->getComponent<Canvas>()) continue;
            ElementState inner = state;
            inner.frame = placeChild(state.frame, placementOf(*child), uiScaleOf(*child));
            node(*child, state.frame, inner, false);
        }
    }
};

}  // namespace

Canvas::~Canvas() {
    // The drawer list holds plain pointers, so a canvas must not outlive its entry there.
    removeOverlayDrawer(this);
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = glm::vec2(screenSize());
    // A zero or negative size has no usable logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms treats doubling and halving evenly. For a 1200 x 960 window and a 600 x
    // 960 reference the logs are 1 and 0: match 0 gives scale 2, match 1 gives 1, and 0.5 gives
    // about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

ElementFrame Canvas::rootFrame() const {
    const glm::vec2 screen = glm::vec2(screenSize());
    const float scale = scaleFactor();
    // A 1200 x 1920 window at scale 2 gives half = (300, 480), so the rectangle runs from -300 to
    // 300 across, with its origin at pixel (600, 960).
    const glm::vec2 half = screen / scale * 0.5f;
    return {{-half, half}, screen * 0.5f, glm::vec2(scale)};
}

void Canvas::walk(const Visitor& visit, Purpose purpose) {
    ElementState root;
    root.frame = rootFrame();
    root.clip = {glm::vec2(-kUnbounded), glm::vec2(kUnbounded)};
    Walk{visit, purpose}.node(gameObject(), root.frame, root, true);
}

void Canvas::drawOverlay(Painter2D& painter) {
    // Nothing drawn is kept: the walk still arranges the layout groups, as every drawn frame
    // does, so that the elements stand where a drawn frame would have put them.
    if (painter.discardsDrawing()) {
        walk([](GameObject&, const ElementState&) {}, Purpose::Layout);
        return;
    }
    walk(
        [&painter](GameObject& go, const ElementState& state) {
            if (state.alpha <= 0.0f || !go.getComponent<Graphic>()) return;
            for (Graphic* g : go.getComponents<Graphic>())
                if (g->isActiveAndEnabled()) g->draw(painter, state);
        },
        Purpose::Drawing);
}

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    for (OverlayDrawer* d : overlayDrawers())
        if (auto* c = dynamic_cast<Canvas*>(d)) out.push_back(c);
    // The stable sort keeps canvases of equal sortOrder in the order of the drawer list, so ties
    // do not change places between calls.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

void Canvas::onEnable() {
    addOverlayDrawer(this);
}

void Canvas::onDisable() {
    removeOverlayDrawer(this);
}

void Canvas::readFields(FieldReader& r) {
    r("referenceResolution", referenceResolution);
    r("matchWidthOrHeight", matchWidthOrHeight);
    r("sortOrder", sortOrder);
}

}  // namespace engine

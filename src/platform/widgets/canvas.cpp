#include "platform/widgets/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/layout_group.h"
#include "platform/widgets/rect_mask.h"
#include "platform/widgets/rect_transform.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(Canvas, "Canvas");

namespace {

constexpr float kUnbounded = 1e30f;

void walkNode(GameObject& go, const ElementFrame& parent, ElementFrame frame, UiRect clip,
              bool root, const Canvas::Visitor& visit) {
    if (!go.activeInHierarchy()) return;
    if (auto* group = go.getComponent<LayoutGroup>(); group && group->isActiveAndEnabled()) {
        if (group->arrange(frame) && !root) {
            frame = placeChild(parent, placementOf(go), uiScaleOf(go));
            group->arrange(frame);
        }
    }
    if (auto* mask = go.getComponent<RectMask>(); mask && mask->isActiveAndEnabled())
        clip = clip.intersect(frame.screen());
    visit(go, frame, clip);
    for (GameObject* child : go.children()) {
        if (child->getComponent<Canvas>()) continue;
        walkNode(*child, frame, placeChild(frame, placementOf(*child), uiScaleOf(*child)), clip,
                 false, visit);
    }
}

}  // namespace

Canvas::~Canvas() {
    removeOverlayDrawer(this);
}

float Canvas::scaleFactor() const {
    const glm::vec2 screen = glm::vec2(screenSize());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1.0f;
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

ElementFrame Canvas::rootFrame() const {
    const glm::vec2 screen = glm::vec2(screenSize());
    const float scale = scaleFactor();
    const glm::vec2 half = screen / scale * 0.5f;
    return {{-half, half}, screen * 0.5f, glm::vec2(scale)};
}

void Canvas::walk(const Visitor& visit) {
    const ElementFrame root = rootFrame();
    const UiRect unbounded{glm::vec2(-kUnbounded), glm::vec2(kUnbounded)};
    walkNode(gameObject(), root, root, unbounded, true, visit);
}

void Canvas::drawOverlay(Painter2D& painter) {
    walk([&painter](GameObject& go, const ElementFrame& frame, const UiRect& clip) {
        for (Graphic* g : go.getComponents<Graphic>())
            if (g->isActiveAndEnabled()) g->draw(painter, frame, clip);
    });
}

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    for (OverlayDrawer* d : overlayDrawers())
        if (auto* c = dynamic_cast<Canvas*>(d)) out.push_back(c);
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

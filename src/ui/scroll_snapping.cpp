/*
 * Lays out the active children of the scroll content as pages and moves the content between the
 * positions that show them. Relayout() fills pagePos, which the paging methods index. A drag only
 * chooses a target through LerpToPage(); update() does the gliding, and waits until the pointer is
 * up. currentPage_ is the page aimed at, so it changes before the content arrives.
 */
#include "ui/scroll_snapping.h"

#include <algorithm>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/widgets/image.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/scroll_rect.h"

GLIMMET_REGISTER_COMPONENT(ScrollSnapping, "ScrollSnapping");

namespace {

// Squared, which spares the root: callers compare it with other squares, such as 0.25 for half a
// unit.
float distance2(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return glm::dot(d, d);
}

int activeChildren(const engine::GameObject& go) {
    int n = 0;
    for (const engine::GameObject* c : go.children()) n += c->activeSelf();
    return n;
}

}  // namespace

void ScrollSnapping::readFields(engine::FieldReader& r) {
    r("page", page);
    r("pageImg", pageImg);
}

void ScrollSnapping::start() {
    scrollRect = gameObject().getComponent<engine::ScrollRect>();
    scrollRectInRect = gameObject().getComponent<engine::RectTransform>();
    if (const engine::ScrollRect* s = scrollRect.get()) container = s->content;
    isLerp = false;
    Relayout();
}

// The order matters: the count gives the content width, and the positions must exist before a page
// can be set. SetPage() jumps to the first page, and LerpToPage() then replaces the target of any
// glide still under way.
void ScrollSnapping::Relayout() {
    const engine::RectTransform* c = container.get();
    // The count is at least 1 even with no page, so the first indicator stays visible; pagePos is
    // then empty and the paging calls return early.
    pageCount_ = c ? std::max(1, activeChildren(c->gameObject())) : 1;
    SetPagePos();
    SetPage(START_PAGE);
    LerpToPage(START_PAGE);
    markPages();
}

glm::vec2 ScrollSnapping::contentPosition() const {
    const engine::RectTransform* c = container.get();
    return c ? c->anchoredPosition() : glm::vec2(0);
}

void ScrollSnapping::setContentPosition(glm::vec2 p) {
    if (engine::RectTransform* c = container.get()) c->setAnchoredPosition(p);
}

void ScrollSnapping::SetPagePos() {
    engine::RectTransform* c = container.get();
    const engine::RectTransform* view = scrollRectInRect.get();
    pagePos.clear();
    if (!c || !view) return;
    // With a view 400 wide and 3 pages, w is 600 and total 1800. x starts at 300 - 900 = -600, so
    // the pages sit at -600, 0 and 600.
    const int w = int(view->size().x * 1.5f);
    const int total = pageCount_ * w;
    c->setSizeWithCurrentAnchors(0, float(total));
    c->setAnchoredPosition({float(total / 2), c->size().y / 2});
    int x = w / 2 - total / 2;
    for (engine::GameObject* child : c->gameObject().children()) {
        if (!child->activeSelf()) continue;
        if (auto* rect = child->getComponent<engine::RectTransform>())
            rect->setAnchoredPosition({float(x), 0});
        // Content moves against the page it brings to the centre, hence the sign: the page at -600
        // is shown with the content at 600. Inactive children get no entry, so indices count
        // active pages only.
        pagePos.emplace_back(float(-x), 0.0f);
        x += w;
    }
}

void ScrollSnapping::SetPage(int aIndex) {
    if (pagePos.empty()) return;
    aIndex = std::clamp(aIndex, 0, int(pagePos.size()) - 1);
    setContentPosition(pagePos[size_t(aIndex)]);
    currentPage_ = aIndex;
}

void ScrollSnapping::LerpToPage(int aIndex) {
    if (pagePos.empty()) return;
    aIndex = std::clamp(aIndex, 0, int(pagePos.size()) - 1);
    lerpTo = pagePos[size_t(aIndex)];
    currentPage_ = aIndex;
    isLerp = true;
}

void ScrollSnapping::update() {
    if (!isLerp || engine::Input::pointerHeld()) return;
    // Each frame covers a share of the remaining distance, about a sixth at 60 frames per second.
    // The cap at 1 keeps a long frame from overshooting the target.
    const float t = std::min(engine::Time::unscaledDeltaTime() * DECELERATE_RATE, 1.0f);
    const glm::vec2 now = glm::mix(contentPosition(), lerpTo, t);
    setContentPosition(now);
    // Shrinking steps would approach the target without a clear end, so within half a unit the
    // content is put exactly on it and the glide stops.
    if (distance2(now, lerpTo) >= 0.25f) return;
    setContentPosition(lerpTo);
    isLerp = false;
    if (engine::ScrollRect* s = scrollRect.get()) s->stopMovement();
}

int ScrollSnapping::GetNearestPage() const {
    // Starts from the current page, which is the answer when there are no positions.
    int nearest = currentPage_;
    float best = std::numeric_limits<float>::max();
    const glm::vec2 at = contentPosition();
    for (size_t i = 0; i < pagePos.size(); ++i) {
        const float d = distance2(at, pagePos[i]);
        if (d < best) {
            best = d;
            nearest = int(i);
        }
    }
    return nearest;
}

void ScrollSnapping::onBeginDrag(const engine::PointerEvent&) {
    drag = false;
    isLerp = false;
}

void ScrollSnapping::onDrag(const engine::PointerEvent&) {
    // The first move only notes where the drag began. Later moves aim at the nearest page, which
    // changes currentPage_ and so makes startPage_ necessary.
    if (!drag) {
        drag = true;
        startPos = contentPosition();
        startPage_ = currentPage_;
        return;
    }
    LerpToPage(GetNearestPage());
}

void ScrollSnapping::onEndDrag(const engine::PointerEvent&) {
    // From the page the drag began on: the moves meanwhile may have taken the nearest page
    // past it, and a swipe turns one page only.
    if (drag) currentPage_ = startPage_;
    // Starting at 0 and ending at -250 gives 250, so the next page is chosen; no net movement
    // counts as previous.
    if (startPos.x - contentPosition().x > 0)
        NextChoice();
    else
        PrevChoice();
}

void ScrollSnapping::NextChoice() {
    LerpToPage(currentPage_ + 1);
    markPages();
}

// On page 0 this asks for -1, which LerpToPage() clamps to 0, so the content glides back to where
// it was.
void ScrollSnapping::PrevChoice() {
    LerpToPage(currentPage_ - 1);
    markPages();
}

void ScrollSnapping::markPages() {
    for (size_t i = 0; i < page.size(); ++i) {
        engine::Image* image = page[i].get();
        if (!image) continue;
        image->gameObject().setActive(int(i) < pageCount_);
        // The comparison serves as the index: false picks sprite 0, true picks sprite 1.
        image->sprite = pageImg[int(i) == currentPage_];
    }
}

#include "platform/widgets/event_system.h"

#include <algorithm>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"
#include "platform/widgets/icon_names.h"
#include "platform/widgets/rect_transform.h"

namespace engine {
namespace {

template <class H>
bool handles(const GameObject& go) {
    for (H* h : go.getComponents<H>())
        if (const auto* c = dynamic_cast<const Component*>(h); c && c->isActiveAndEnabled())
            return true;
    return false;
}

// The nearest object from `from` up the hierarchy that handles H (or, with two types, either).
template <class H, class H2 = H>
GameObject* handlerObject(GameObject* from) {
    for (GameObject* go = from; go; go = go->parent())
        if (handles<H>(*go) || handles<H2>(*go)) return go;
    return nullptr;
}

template <class H, class Fn>
void deliver(GameObject* go, Fn&& fn) {
    if (!go) return;
    for (H* h : go->getComponents<H>())
        if (const auto* c = dynamic_cast<const Component*>(h); c && c->isActiveAndEnabled()) fn(*h);
}

}  // namespace

EventSystem::EventSystem() {
    addOverlayDrawer(this);
}

EventSystem::~EventSystem() {
    if (Engine::exists()) removeOverlayDrawer(this);
}

EventSystem* EventSystem::current() {
    return Engine::exists() ? Engine::current().module<EventSystem>() : nullptr;
}

EventSystem& EventSystem::install(Engine& engine) {
    if (EventSystem* existing = engine.module<EventSystem>()) return *existing;
    return static_cast<EventSystem&>(engine.addModule(std::make_unique<EventSystem>()));
}

GameObject* EventSystem::raycast(glm::vec2 p) {
    const std::vector<Canvas*> canvases = Canvas::activeCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* hit = nullptr;
        (*it)->walk([&](GameObject& go, const ElementState& state) {
            if (!state.raycasts || !state.clip.contains(p) || !state.frame.screen().contains(p))
                return;
            for (const Graphic* g : go.getComponents<Graphic>())
                if (g->raycastTarget && g->isActiveAndEnabled()) hit = &go;
        });
        if (hit) return hit;
    }
    return nullptr;
}

bool EventSystem::isPointerOverUI() {
    return raycast(Input::pointerPosition()) != nullptr;
}

GameObject* EventSystem::selected() {
    const EventSystem* es = current();
    return es ? es->selected_.get() : nullptr;
}

void EventSystem::setSelected(GameObject* go) {
    if (EventSystem* es = current()) es->selected_ = go;
}

void EventSystem::playClickSound(std::string_view name) const {
    if (clickSoundPlayer_) clickSoundPlayer_(name);
}

std::vector<GameObject*> EventSystem::focusableButtons() {
    struct Entry {
        GameObject* go;
        glm::vec2 centre;
    };
    std::vector<Entry> found;
    for (Canvas* canvas : Canvas::activeCanvases())
        canvas->walk([&](GameObject& go, const ElementState& state) {
            const Button* b = go.getComponent<Button>();
            if (!b || !b->isActiveAndEnabled() || !b->interactable() || !state.raycasts) return;
            const UiRect r = state.frame.screen();
            const glm::vec2 centre = (r.min + r.max) * 0.5f;
            if (handlerObject<Button>(raycast(centre)) == &go) found.push_back({&go, centre});
        });
    // Rows within a few pixels of each other read left to right.
    std::stable_sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (std::abs(a.centre.y - b.centre.y) > 4.0f) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    std::vector<GameObject*> out;
    for (const Entry& e : found) out.push_back(e.go);
    return out;
}

void EventSystem::stepFocus(int step) {
    const std::vector<GameObject*> order = focusableButtons();
    if (order.empty()) {
        focused_ = nullptr;
        return;
    }
    const auto n = std::ptrdiff_t(order.size());
    const auto it = std::find(order.begin(), order.end(), focused_.get());
    // Without a focus, the first step lands on the first (down) or the last (up) button.
    std::ptrdiff_t at = it == order.end() ? (step > 0 ? -1 : 0) : it - order.begin();
    at = ((at + step) % n + n) % n;
    focused_ = order[size_t(at)];
}

bool EventSystem::submitFocused() {
    GameObject* go = focused_.get();
    if (!go) return false;
    const auto order = focusableButtons();
    if (std::find(order.begin(), order.end(), go) == order.end()) return false;
    const auto* rect = go->getComponent<RectTransform>();
    if (!rect) return false;
    const UiRect r = rect->screenRect();
    const glm::vec2 centre = (r.min + r.max) * 0.5f;
    if (tracking_) release(lastPosition_);
    press(centre);
    release(centre);
    lastPosition_ = centre;
    return true;
}

void EventSystem::beginFrame() {
    InputEvents& in = Input::state();
    if (in.pointerDown && !in.handShown) focused_ = nullptr;
    if (focused_) {
        const auto order = focusableButtons();
        if (std::find(order.begin(), order.end(), focused_.get()) == order.end())
            focused_ = nullptr;
    }
    if (in.focusStep != 0) stepFocus(in.focusStep);
    if (in.submit && submitFocused()) {
        // The press that came with the submit was the click: the game never sees it.
        in.pointerDown = in.pointerHeld = false;
        if (auto* module = Engine::current().module<InputModule>()) module->source().cancelPress();
        return;
    }
    const glm::vec2 position = in.pointerPosition;
    if (in.pointerDown) {
        if (tracking_) release(lastPosition_);
        press(position);
    }
    if (tracking_) move(position);
    if (tracking_ && (in.pointerUp || !in.pointerHeld)) release(position);
    lastPosition_ = position;
}

PointerEvent EventSystem::event(glm::vec2 position) const {
    return {position, position - lastPosition_, pressPosition_};
}

void EventSystem::press(glm::vec2 position) {
    GameObject* hit = raycast(position);
    tracking_ = true;
    dragging_ = false;
    clickable_ = true;
    pressPosition_ = position;
    const PointerEvent e = event(position);

    GameObject* selectable = handlerObject<Button>(hit);
    if (selected_.get() != selectable) selected_ = nullptr;

    pressed_ = handlerObject<PointerDownHandler, PointerClickHandler>(hit);
    drag_ = handlerObject<DragHandler>(hit);
    deliver<PointerDownHandler>(pressed_.get(), [&](PointerDownHandler& h) { h.onPointerDown(e); });
    deliver<DragHandler>(drag_.get(), [&](DragHandler& h) { h.onInitializePotentialDrag(e); });
}

void EventSystem::move(glm::vec2 position) {
    if (!drag_) return;
    const PointerEvent e = event(position);
    if (!dragging_) {
        const glm::vec2 d = position - pressPosition_;
        if (glm::dot(d, d) < dragThreshold * dragThreshold) return;
        dragging_ = true;
        deliver<DragHandler>(drag_.get(), [&](DragHandler& h) { h.onBeginDrag(e); });
        if (pressed_ && pressed_ != drag_) {
            deliver<PointerUpHandler>(pressed_.get(),
                                      [&](PointerUpHandler& h) { h.onPointerUp(e); });
            pressed_ = nullptr;
            clickable_ = false;
        }
    }
    if (position != lastPosition_)
        deliver<DragHandler>(drag_.get(), [&](DragHandler& h) { h.onDrag(e); });
}

void EventSystem::release(glm::vec2 position) {
    GameObject* hit = raycast(position);
    const PointerEvent e = event(position);
    GameObject* pressed = pressed_.get();
    GameObject* dragged = dragging_ ? drag_.get() : nullptr;
    const bool click = clickable_ && pressed && handlerObject<PointerClickHandler>(hit) == pressed;
    tracking_ = dragging_ = clickable_ = false;
    pressed_ = nullptr;
    drag_ = nullptr;
    deliver<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    if (click)
        deliver<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    deliver<DragHandler>(dragged, [&](DragHandler& h) { h.onEndDrag(e); });
}

}  // namespace engine

namespace engine {

void EventSystem::drawOverlay(Painter2D& painter) {
    if (GameObject* go = focused_.get()) {
        if (const auto* rect = go->getComponent<RectTransform>(); rect && go->activeInHierarchy()) {
            const UiRect r = rect->screenRect();
            RoundedRect ring;
            ring.min = r.min - glm::vec2(6.0f);
            ring.max = r.max + glm::vec2(6.0f);
            ring.radius = 0.5f * std::min(ring.max.x - ring.min.x, ring.max.y - ring.min.y);
            ring.bottomColour = ring.topColour = glm::vec4(0.0f);
            ring.borderWidth = 5.0f;
            ring.borderColour = {1.0f, 0.84f, 0.2f, 0.95f};
            painter.drawRoundedRect(ring);
        }
    }
    if (!Input::handShown()) return;
    // The fingertip of the hand is the pointer: the glyph hangs below it.
    static const std::string hand = utf8Of(iconCodepoint("touch_app").value_or(0xe913));
    const glm::vec2 p = Input::pointerPosition();
    TextStyle style;
    style.face = {std::string(kIconFontFamily), FontWeight::Regular};
    style.size = 56.0f;
    style.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    style.outlineWidth = 3.0f;
    style.outlineColour = {0.15f, 0.1f, 0.2f, 0.9f};
    style.align = TextAlign::Center;
    painter.drawText(hand, p + glm::vec2(-28.0f, -56.0f), p + glm::vec2(28.0f, 0.0f), style);
}

}  // namespace engine

/*
 * Turns the frame's pointer state into press, drag, release and click calls on the objects under
 * the pointer. beginFrame() runs one gesture at a time through press(), move() and release(), with
 * tracking_ marking that one is open. press() picks the objects that take part, and later steps
 * keep talking to those rather than to whatever is under the pointer by then. Hits come from the
 * canvases' own walk, so what is drawn last is hit first.
 */
#include "platform/widgets/event_system.h"

#include <memory>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/widgets/button.h"
#include "platform/widgets/canvas.h"
#include "platform/widgets/graphic.h"

namespace engine {
namespace {

// Handler interfaces are not themselves components, so the cast goes across to the Component side
// of the same object to ask whether it is active. Inactive handlers do not count, and the search
// moves on to the parent.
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

// Activity is tested just before each call, so a handler switched off by an earlier one on the
// same object is skipped. A null object gets nothing, which lets callers pass a reference that has
// gone.
template <class H, class Fn>
void deliver(GameObject* go, Fn&& fn) {
    if (!go) return;
    for (H* h : go->getComponents<H>())
        if (const auto* c = dynamic_cast<const Component*>(h); c && c->isActiveAndEnabled()) fn(*h);
}

}  // namespace

EventSystem* EventSystem::current() {
    return Engine::exists() ? Engine::current().module<EventSystem>() : nullptr;
}

EventSystem& EventSystem::install(Engine& engine) {
    if (EventSystem* existing = engine.module<EventSystem>()) return *existing;
    return static_cast<EventSystem&>(engine.addModule(std::make_unique<EventSystem>()));
}

GameObject* EventSystem::raycast(glm::vec2 p) {
    const std::vector<Canvas*> canvases = Canvas::activeCanvases();
    // The list is bottom first, so it is read backwards, and the first canvas with a hit hides
    // those beneath it.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* hit = nullptr;
        (*it)->walk([&](GameObject& go, const ElementState& state) {
            if (!state.raycasts || !state.clip.contains(p) || !state.frame.screen().contains(p))
                return;
            // Each match overwrites the one before. As the walk follows drawing order, the last
            // match is the one drawn on top.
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

void EventSystem::beginFrame() {
    const InputEvents& in = Input::state();
    const glm::vec2 position = in.pointerPosition;
    if (in.pointerDown) {
        // A new press while a gesture is still open means its release was never seen. It is ended
        // at the last known position, so the old object still gets its onPointerUp.
        if (tracking_) release(lastPosition_);
        press(position);
    }
    // Moving comes before releasing, so a pointer that crosses the threshold in its final frame
    // still begins a drag. A missing hold also ends the gesture, even without a release event.
    if (tracking_) move(position);
    if (tracking_ && (in.pointerUp || !in.pointerHeld)) release(position);
    // Set last, because event() measures the frame's movement from the previous position.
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
    // The old selection is cleared before the handlers run. Done afterwards, it would compare
    // against what the pressed button had just selected.
    if (selected_.get() != selectable) selected_ = nullptr;

    pressed_ = handlerObject<PointerDownHandler, PointerClickHandler>(hit);
    drag_ = handlerObject<DragHandler>(hit);
    deliver<PointerDownHandler>(pressed_.get(), [&](PointerDownHandler& h) { h.onPointerDown(e); });
    deliver<DragHandler>(drag_.get(), [&](DragHandler& h) { h.onInitializePotentialDrag(e); });
}

void EventSystem::move(glm::vec2 position) {
    // Without a drag object no distance cancels the press; only where the pointer is released
    // decides the click.
    if (!drag_) return;
    const PointerEvent e = event(position);
    if (!dragging_) {
        const glm::vec2 d = position - pressPosition_;
        // Squared lengths avoid a root: with a threshold of 10, a move of (6, 8) gives 100, which
        // is not below 100, so the drag begins.
        if (glm::dot(d, d) < dragThreshold * dragThreshold) return;
        dragging_ = true;
        deliver<DragHandler>(drag_.get(), [&](DragHandler& h) { h.onBeginDrag(e); });
        // An object that handles both the press and the drag keeps its press, and can still be
        // clicked if the pointer is released over it.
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
    // The click is decided, and the gesture's fields are cleared, before any handler runs.
    // Handlers that ask for pressedObject() or draggedObject() during the release therefore get
    // null.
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

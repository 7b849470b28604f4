#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/widgets/pointer_events.h"

namespace engine {

class GameObject;

// Routes the pointer to the user interface. Added to the engine right after the
// InputModule, its beginFrame runs at the input point of the frame, after sampling and
// before any component's per-frame hook: in the frame a tap happens, the UI has already
// taken it (pressed, clicked, selected) when game code reads Input.
//
// Each frame, with the pointer's state of the frame (a press and a release in one frame
// make a click):
//  - Press: the topmost raycast target under the pointer (last drawn, highest canvas first)
//    is hit. The nearest object from it up the hierarchy with a PointerDownHandler or
//    PointerClickHandler gets onPointerDown; the nearest with a DragHandler gets
//    onInitializePotentialDrag. A press not on the selected button's object clears the
//    selection (a button pressed selects itself).
//  - Move: once the pointer is dragThreshold pixels or more from where it went down, the drag
//    object gets onBeginDrag, and onDrag in this and every later frame the pointer moves; a
//    pressed object other than the drag object gets onPointerUp and can no longer be clicked.
//  - Release: the pressed object gets onPointerUp, then onPointerClick if the pointer is over
//    it (or a child without its own handler) again; then the drag object gets onEndDrag.
//
// The 3-D world never sees this: game code that reacts to taps on the world checks
//   if (Input::pointerPressed() && !EventSystem::isPointerOverUI() && !EventSystem::hasSelection())
// so that a tap on a button, an image or a panel that is a raycast target is ignored.
class EventSystem : public EngineModule {
  public:
    // The pixel distance a press must move to become a drag.
    float dragThreshold = 10.0f;

    // Plays the sound a button's clickSound names; the game installs it (with its own mixer
    // and mute switch), and without it clicks are silent. Main thread, inside the click.
    using ClickSoundPlayer = std::function<void(std::string_view name)>;
    void setClickSoundPlayer(ClickSoundPlayer player) { clickSoundPlayer_ = std::move(player); }
    void playClickSound(std::string_view name) const;

    // The event system of the running engine, or null when none was added.
    static EventSystem* current();
    // Adds an event system to the engine unless it has one; call after adding the InputModule.
    static EventSystem& install(Engine& engine);

    // The object of the topmost raycast target at a screen point on any enabled canvas, or null.
    static GameObject* raycast(glm::vec2 screenPoint);
    // The pointer is over a raycast target of an enabled canvas now.
    static bool isPointerOverUI();
    // The last pressed interactable button, until a press anywhere else (or its destruction).
    static GameObject* selected();
    static bool hasSelection() { return selected() != nullptr; }
    static void setSelected(GameObject* go);

    // The object pressed and not yet released (null once a drag took over), and the object
    // being dragged.
    GameObject* pressedObject() const { return pressed_.get(); }
    GameObject* draggedObject() const { return dragging_ ? drag_.get() : nullptr; }

    void beginFrame() override;

  private:
    void press(glm::vec2 position);
    void move(glm::vec2 position);
    void release(glm::vec2 position);
    PointerEvent event(glm::vec2 position) const;

    ClickSoundPlayer clickSoundPlayer_;
    Ref<GameObject> selected_;
    Ref<GameObject> pressed_;
    Ref<GameObject> drag_;
    bool tracking_ = false;
    bool dragging_ = false;
    bool clickable_ = false;
    glm::vec2 pressPosition_{0.0f};
    glm::vec2 lastPosition_{0.0f};
};

}  // namespace engine

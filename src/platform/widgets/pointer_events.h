#pragma once

#include <glm/glm.hpp>

namespace engine {

// One pointer event as the event system delivers it. Positions are screen pixels from the
// bottom-left corner, y up.
struct PointerEvent {
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the last frame
    glm::vec2 pressPosition{0.0f};  // where the current press went down
};

// Interfaces a component implements to receive pointer events; the event system delivers
// each to every active and enabled component of the receiving object that implements it.
// Handlers may change the scene (deactivate screens, destroy objects) freely.

// The pointer went down over the object (or a descendant without a handler of its own).
class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};

// The pointer that went down on the object was released (anywhere), or a drag took over.
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};

// The pointer went down and came up over the same object without a drag in between.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};

// Drags: a press over the object (or a descendant) that moves beyond the drag threshold.
// onBeginDrag, then onDrag in the same frame and in every later frame the pointer moves,
// then onEndDrag when it is released. onInitializePotentialDrag comes at the press.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onInitializePotentialDrag(const PointerEvent&) {}
    virtual void onBeginDrag(const PointerEvent& e) = 0;
    virtual void onDrag(const PointerEvent& e) = 0;
    virtual void onEndDrag(const PointerEvent& e) = 0;
};

}  // namespace engine

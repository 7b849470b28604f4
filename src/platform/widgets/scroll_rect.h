#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/widgets/pointer_events.h"
#include "platform/widgets/rect_transform.h"
#include "platform/widgets/ui_geometry.h"

namespace engine {

// A scroll view: dragging moves the content rectangle inside the viewport (the viewport
// field, or the scroll view's own rectangle) along the enabled axes. Distances are in the
// units of the content's parent (the viewport, normally).
//   Unrestricted: the content goes anywhere.
//   Elastic: dragged past an edge it follows less and less; released, it springs back in
//            about `elasticity` seconds.
//   Clamped: it never leaves the viewport's edges.
// With inertia the content glides on after a drag at the drag's velocity, which is
// multiplied by decelerationRate every second and stops below 1 unit per second. A press on
// the view stops the glide. Motion uses unscaled time, in the per-frame hook.
//
// Other components on the scroll view's object that implement DragHandler receive the same
// drag notifications (after the scroll view, in component order).
//
// Template fields: "content", "viewport" ({"ref": path} to objects with a RectTransform),
// "horizontal", "vertical", "movementType" ("Unrestricted", "Elastic", "Clamped"),
// "elasticity", "inertia", "decelerationRate".
class ScrollRect : public Component, public DragHandler {
  public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    Movement movementType = Movement::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;

    glm::vec2 velocity() const { return velocity_; }
    void setVelocity(glm::vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = glm::vec2(0.0f); }
    bool dragging() const { return dragging_; }

    // 0 shows the content's left (bottom) end, 1 its right (top) end. A content no larger
    // than the view reads 0 or 1 by which side sticks out.
    glm::vec2 normalizedPosition() const;
    void setNormalizedPosition(glm::vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float x);

    void onInitializePotentialDrag(const PointerEvent& e) override;
    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;

    void readFields(FieldReader& r) override;

  protected:
    void update() override;

  private:
    struct Bounds {
        UiRect view;     // the viewport, in the content's parent units
        UiRect content;  // the content, grown to the view's size where it is smaller
        ElementFrame parentFrame;
    };
    Bounds bounds() const;
    // How far the content must move to be back within the view after moving by delta.
    glm::vec2 offsetFor(const Bounds& b, glm::vec2 delta) const;
    void setContentPosition(glm::vec2 position);
    void setNormalizedAxis(int axis, float value);

    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 dragStartCursor_{0.0f};
    glm::vec2 dragStartContent_{0.0f};
    glm::vec2 previousPosition_{0.0f};
};

}  // namespace engine

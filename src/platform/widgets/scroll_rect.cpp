/*
 * Moves a content rectangle in answer to drags, and glides or springs it back once released. Each
 * step measures view and content in the units of the content's parent, asks how far a proposed
 * move would leave a gap at an edge, and corrects the content's anchoredPosition. Drag events
 * write the position directly, while the per-frame update derives a velocity from those writes and
 * spends it after the release. The normalized position is another reading of the same two
 * rectangles, so it needs no state of its own.
 */
#include "platform/widgets/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(ScrollRect, "ScrollRect");

namespace {

// The corners are sorted again because a negative scale in the frame would swap min and max.
UiRect toLocalRect(const ElementFrame& frame, const UiRect& screen) {
    const glm::vec2 a = frame.toLocal(screen.min), b = frame.toLocal(screen.max);
    return {glm::min(a, b), glm::max(a, b)};
}

// How far an over-stretched content follows the pointer: less and less the further it goes.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // The result approaches viewSize but does not reach it. For a stretch of 100 in a view of 200,
    // k is 1 - 1 / 1.275, about 0.216, which gives about 43.
    const float k = 1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f);
    return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target that settles in about smoothTime seconds.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A polynomial approximation of exp(-x), which stays between 0 and 1 for long frames too.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (output > target)) {
        // Landing exactly on the target with no velocity ends the motion; a velocity left over
        // would carry the content past the edge in the next frame.
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace

// Dereferences content, so callers check it first. Both rectangles are brought into the parent's
// units through screen coordinates, since the viewport need not be the content's parent.
ScrollRect::Bounds ScrollRect::bounds() const {
    Bounds b;
    const GameObject& contentObject = content->gameObject();
    b.parentFrame = contentObject.parent() ? frameOf(*contentObject.parent()) : ElementFrame{};
    const GameObject& viewObject = viewport ? viewport->gameObject() : gameObject();
    b.view = toLocalRect(b.parentFrame, frameOf(viewObject).screen());
    const ElementFrame contentFrame =
        placeChild(b.parentFrame, content->placement, uiScaleOf(contentObject));
    b.content = toLocalRect(b.parentFrame, contentFrame.screen());
    // A content smaller than the view counts as the view's size around its pivot.
    const glm::vec2 pivot = content->placement.pivot;
    // The growth is shared out by the pivot. With 100 units to spare, a pivot of 0 adds them all
    // at the high end, and 0.5 adds 50 at each end. Afterwards the content is at least as large as
    // the view on both axes.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = b.view.size()[axis] - b.content.size()[axis];
        if (excess <= 0.0f) continue;
        b.content.min[axis] -= excess * pivot[axis];
        b.content.max[axis] += excess * (1.0f - pivot[axis]);
    }
    return b;
}

// Tests a move without making it. Because bounds() has grown the content to the view's size or
// more, a gap can open at only one end of an axis. With a view of 0 to 100 and a content of 0 to
// 300, a delta of 20 leaves lowGap at -20, and that is the correction.
glm::vec2 ScrollRect::offsetFor(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (movementType == Movement::Unrestricted) return offset;
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        const float lowGap = b.view.min[axis] - (b.content.min[axis] + delta[axis]);
        const float highGap = b.view.max[axis] - (b.content.max[axis] + delta[axis]);
        if (lowGap < -0.001f)
            offset[axis] = lowGap;
        else if (highGap > 0.001f)
            offset[axis] = highGap;
    }
    return offset;
}

// An axis that is switched off keeps its position, whatever the caller worked out for it.
void ScrollRect::setContentPosition(glm::vec2 position) {
    glm::vec2& current = content->placement.anchoredPosition;
    if (horizontal) current.x = position.x;
    if (vertical) current.y = position.y;
}

void ScrollRect::update() {
    const float dt = Time::unscaledDeltaTime();
    // A frame without elapsed time is skipped, as the drag velocity below divides by dt.
    if (!content || dt <= 0.0f) return;
    const Bounds b = bounds();
    glm::vec2 offset = offsetFor(b, glm::vec2(0.0f));
    const glm::vec2 current = content->placement.anchoredPosition;
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 position = current;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = velocity_[axis];
            // The spring takes over the glide's velocity by reference, so a content that glides
            // past an edge slows and returns without a jump.
            if (movementType == Movement::Elastic && offset[axis] != 0.0f) {
                position[axis] =
                    smoothDamp(position[axis], position[axis] + offset[axis], v, elasticity, dt);
                if (std::abs(v) < 1.0f) v = 0.0f;
            } else if (inertia) {
                // Raising the rate to the power dt makes the slowing independent of the frame
                // rate: at 0.135, two frames of half a second each multiply by about 0.367,
                // together 0.135.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1.0f) v = 0.0f;
                position[axis] += v * dt;
            } else {
                v = 0.0f;
            }
        }
        // b still describes the content before this frame's move, so the move is passed as the
        // delta.
        if (movementType == Movement::Clamped) position += offsetFor(b, position - current);
        setContentPosition(position);
    }
    if (dragging_ && inertia) {
        const glm::vec2 dragVelocity =
            (content->placement.anchoredPosition - previousPosition_) / dt;
        // Blends towards the latest speed to smooth out uneven pointer events: a frame of 0.02 s
        // takes 20% of the new value, and one of 0.1 s or more takes all of it.
        velocity_ = glm::mix(velocity_, dragVelocity, std::min(dt * 10.0f, 1.0f));
    }
    // Recorded in frames without a drag as well, so that the first frame of a drag measures only
    // its own movement.
    previousPosition_ = content->placement.anchoredPosition;
}

void ScrollRect::onInitializePotentialDrag(const PointerEvent&) {
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::onBeginDrag(const PointerEvent& e) {
    if (!content || !isActiveAndEnabled()) return;
    // The cursor is kept in the content parent's units, so later differences can be added to
    // anchoredPosition directly.
    dragStartCursor_ = bounds().parentFrame.toLocal(e.position);
    dragStartContent_ = content->placement.anchoredPosition;
    dragging_ = true;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    if (!dragging_ || !content) return;
    const Bounds b = bounds();
    // Worked out from the start of the drag and not from the last event, so the rubber-band
    // reduction does not build up from one event to the next.
    glm::vec2 position = dragStartContent_ + (b.parentFrame.toLocal(e.position) - dragStartCursor_);
    const glm::vec2 offset = offsetFor(b, position - content->placement.anchoredPosition);
    // Puts the content exactly at the edge; Elastic then lets part of the stretch back out. Pulled
    // 100 too far in a view of 200, the offset is -100 and rubberDelta about -43, so the content
    // rests 43 past the edge.
    position += offset;
    if (movementType == Movement::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.0f)
                position[axis] -= rubberDelta(offset[axis], b.view.size()[axis]);
    setContentPosition(position);
}

void ScrollRect::onEndDrag(const PointerEvent&) {
    // velocity_ is left as it is: update() uses it for the glide from the next frame on.
    dragging_ = false;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    if (!content) return glm::vec2(0.0f);
    const Bounds b = bounds();
    glm::vec2 n{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        // The length that does not fit in the view. For a view of 0 to 100 and a content of -50 to
        // 250 it is 200, and the position reads 50 / 200 = 0.25. With nothing hidden the division
        // is avoided.
        const float hidden = b.content.size()[axis] - b.view.size()[axis];
        if (hidden <= 0.001f)
            n[axis] = b.view.min[axis] > b.content.min[axis] ? 1.0f : 0.0f;
        else
            n[axis] = (b.view.min[axis] - b.content.min[axis]) / hidden;
    }
    return n;
}

void ScrollRect::setNormalizedAxis(int axis, float value) {
    const Bounds b = bounds();
    const float hidden = b.content.size()[axis] - b.view.size()[axis];
    // The inverse of normalizedPosition(): in the same example a value of 0.5 wants the content's
    // low edge at -100, so it moves by -50.
    const float delta = (b.view.min[axis] - value * hidden) - b.content.min[axis];
    // A negligible change returns early and so leaves a running glide alone; a real one stops the
    // glide on this axis.
    if (std::abs(delta) <= 0.01f) return;
    content->placement.anchoredPosition[axis] += delta;
    velocity_[axis] = 0.0f;
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
    if (!content) return;
    setNormalizedAxis(0, position.x);
    setNormalizedAxis(1, position.y);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    if (content) setNormalizedAxis(0, x);
}

void ScrollRect::readFields(FieldReader& r) {
    r("content", content);
    r("viewport", viewport);
    r("horizontal", horizontal);
    r("vertical", vertical);
    r("movementType", movementType,
      {{"Unrestricted", Movement::Unrestricted},
       {"Elastic", Movement::Elastic},
       {"Clamped", Movement::Clamped}});
    r("elasticity", elasticity);
    r("inertia", inertia);
    r("decelerationRate", decelerationRate);
}

}  // namespace engine

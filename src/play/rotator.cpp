/*
 * Turns an object about the world's vertical axis while a pointer that went down on its box
 * collider stays held. The press frame casts a ray from the main camera through the pointer,
 * carries it into the box's local space and records the answer in dragging_. Later held frames add
 * a turn each, and a release clears the flag.
 */
#include "play/rotator.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

GLIMMET_REGISTER_COMPONENT(Rotator, "Rotator");

namespace {

// Whether the ray meets the box (in the box's local space) in front of its origin.
bool rayMeetsBox(glm::vec3 origin, glm::vec3 direction, glm::vec3 lo, glm::vec3 hi) {
    // Each axis narrows the stretch of ray inside the box. With the box from -1 to 1, origin -5
    // and direction 1, t runs from 4 to 6. Starting at 0 rejects a box behind the origin and
    // accepts an origin inside it.
    float near = 0;
    float far = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, and dividing by zero could give
        // NaN, so only the origin's position counts.
        if (direction[axis] == 0) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    return true;
}

}  // namespace

void Rotator::readFields(engine::FieldReader& r) {
    r("rotateSpeed", rotateSpeed);
    r("boxCollider", boxCollider);
}

void Rotator::EnableRotator(bool isEnable) {
    if (engine::BoxCollider* box = boxCollider.get()) box->setEnabled(isEnable);
    ResetRotation();
}

void Rotator::ResetRotation() {
    transform().setRotation(glm::quat(1, 0, 0, 0));
}

void Rotator::OnMouseDrag() {
    const float degrees = -(engine::Input::axis("Mouse X") * rotateSpeed);
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
    // Multiplying on the left turns about the world axis, whatever the current rotation. With
    // speed 8, an axis value of 0.5 adds -4 degrees.
    transform().setRotation(turn * transform().rotation());
}

bool Rotator::PointerOnCollider(glm::vec2 screenPosition) const {
    const engine::BoxCollider* box = boxCollider.get();
    const engine::Camera* camera = engine::Camera::main();
    if (!box || !box->isActiveAndEnabled() || !camera) return false;
    const engine::Ray ray = camera->screenPointToRay(screenPosition);
    const glm::mat4 toLocal = box->transform().worldToLocalMatrix();
    // The w of 1 lets the matrix's translation move the origin, while 0 below keeps it out of the
    // direction.
    const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1));
    const glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0));
    const glm::vec3 half = box->size() * 0.5f;
    return rayMeetsBox(origin, direction, box->center() - half, box->center() + half);
}

void Rotator::update() {
    // As a mouse drag: the press frame only decides whether the drag is ours; every later
    // frame with the pointer held turns.
    if (engine::Input::pointerPressed()) {
        dragging_ = PointerOnCollider(engine::Input::pointerPosition());
        return;
    }
    if (!engine::Input::pointerHeld()) {
        dragging_ = false;
        return;
    }
    // Switching the collider off mid-drag stops the turning but leaves dragging_ set, so it
    // resumes if the collider returns before the release.
    const engine::BoxCollider* box = boxCollider.get();
    if (dragging_ && box && box->isActiveAndEnabled()) OnMouseDrag();
}

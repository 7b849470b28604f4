/*
 * Derives world placement from local position, rotation and scale by composing up the parent
 * chain, and caches the results in each transform. A setter that changes a local value takes the
 * next number of a global counter and stamps it on the whole subtree; a cached rotation,
 * placement, matrix or inverse is current while its own stamp equals that number. World setters
 * convert into the parent's space and end in the local setters, so changes to a placement share
 * one path.
 */
#include "platform/core/transform.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "platform/core/game_object.h"

namespace engine {
namespace {

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5.
float wrapDegrees(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    // fmod can return 360 - tiny for tiny negative inputs; keep the range half-open.
    return d >= 360.0f ? 0.0f : d;
}

// Bit for bit: writing the value a placement already holds is no change (a zero of the other
// sign is one).
template <class T>
bool sameBits(const T& a, const T& b) {
    // Comparing bits also lets a repeated NaN count as unchanged, which == would not.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Grow with every change of any placement or parent, and of any parent (main thread only);
// a stamp of 0 marks a cache that was never filled.
uint64_t gPlacementChanges = 1;
uint64_t gHierarchyChanges = 1;

}  // namespace

// The counter starts at 1, so a new transform's stamp differs from the 0 of its unfilled caches
// and the first read computes them.
Transform::Transform(GameObject& owner) : owner_(owner), worldStamp_(gPlacementChanges) {}

// Moves the hierarchy counter as well as the stamps, but leaves version_ alone, since the local
// values are the same.
void Transform::parentChanged() {
    ++gHierarchyChanges;
    stamp(++gPlacementChanges);
}

uint64_t Transform::hierarchyRevision() {
    return gHierarchyChanges;
}

void Transform::changed() {
    ++version_;
    stamp(++gPlacementChanges);
}

// Reaches every descendant, because their world values depend on this one. Reads can then test
// their own stamp without walking up the parents.
void Transform::stamp(uint64_t at) {
    worldStamp_ = at;
    for (GameObject* child : owner_.children()) child->transform().stamp(at);
}

glm::quat quatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied to a vector from right to left: roll about z, then pitch about x, then yaw about y.
    // eulerFromQuat extracts in the same order, so the two must change together.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), yaw, pitch, roll);
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)),
            wrapDegrees(glm::degrees(roll))};
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(localRotation_);
}

void Transform::setLocalPosition(const glm::vec3& p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    changed();
}

void Transform::setLocalRotation(const glm::quat& q) {
    // Normalised before the comparison because the stored value is; a scaled copy of the same
    // rotation would otherwise look like a change.
    const glm::quat n = glm::normalize(q);
    if (sameBits(n, localRotation_)) return;
    localRotation_ = n;
    changed();
}

void Transform::setLocalEulerAngles(const glm::vec3& degrees) {
    setLocalRotation(quatFromEuler(degrees));
}

void Transform::setLocalScale(const glm::vec3& s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    changed();
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    if (rotationAt_ == worldStamp_) return worldRotation_;
    const Transform* p = parent();
    // The parent's call fills its own cache on the way, so siblings read afterwards stop at the
    // parent.
    worldRotation_ = p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
    rotationAt_ = worldStamp_;
    return worldRotation_;
}

glm::vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation());
}

// Multiplies scales axis by axis and ignores rotations in between: (2, 1, 1) above (1, 3, 1) gives
// (2, 3, 1).
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& p) {
    const Transform* par = parent();
    setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const glm::quat& q) {
    const Transform* par = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left: under a
    // parent yawed 90 degrees, a wanted yaw of 120 stores a local yaw of 30.
    setLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::setEulerAngles(const glm::vec3& degrees) {
    setRotation(quatFromEuler(degrees));
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}

const WorldPlacement& Transform::worldPlacement() const {
    if (placementAt_ == worldStamp_) return placement_;
    const Transform* p = parent();
    const WorldPlacement above = p ? p->worldPlacement() : WorldPlacement{};
    // The parent's scale applies first, then its rotation, then its position: a parent at (10, 0,
    // 0) with scale 2 and no rotation puts local (1, 0, 0) at (12, 0, 0).
    placement_.position = above.position + above.rotation * (above.scale * localPosition_);
    placement_.rotation = glm::normalize(above.rotation * localRotation_);
    placement_.scale = above.scale * localScale_;
    placementAt_ = worldStamp_;
    return placement_;
}

glm::mat4 Transform::localMatrix() const {
    // Scales first, then rotates, then translates, as matrices apply from the right.
    return glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(glm::mat4(1.0f), localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (matrixAt_ == worldStamp_) return worldMatrix_;
    const Transform* p = parent();
    worldMatrix_ = p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
    matrixAt_ = worldStamp_;
    return worldMatrix_;
}

// Needs a non-zero scale on each axis all the way up, since a flattened matrix has no inverse.
glm::mat4 Transform::worldToLocalMatrix() const {
    if (inverseAt_ == worldStamp_) return inverseMatrix_;
    inverseMatrix_ = glm::inverse(localToWorldMatrix());
    inverseAt_ = worldStamp_;
    return inverseMatrix_;
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    // The fourth component of 1 lets the matrix's translation take part.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses rotation alone, so position and scale have no effect and the length is kept.
glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Within about 0.8 degrees of the up axis, either way, the sideways axis would vanish; looking
    // straight up with y as up therefore uses z.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // quatLookAtLH points +z along the direction, matching forward() above.
    setRotation(glm::quatLookAtLH(f, up));
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

// A world placement with its scale kept apart: each level turns and scales its children's
// offsets, rotations are never skewed by a non-uniform scale. What rigid bodies see.
struct WorldPlacement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// Placement of a game object relative to its parent. Every object has exactly one.
// Euler angles are in degrees and applied z first, then x, then y (x is pitch, y is heading);
// angles read back lie in [0, 360).
class Transform {
  public:
    explicit Transform(GameObject& owner);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const;
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalEulerAngles(const glm::vec3& degrees);
    void setLocalScale(const glm::vec3& s);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;
    // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    // Composed from the root down, one level at a time; cached like the world matrix.
    const WorldPlacement& worldPlacement() const;

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;

    glm::vec3 forward() const;  // +z of this object in world space
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y
    // Turns +z towards the target point, keeping +y as close to world up as possible.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    // Grows by one on every change of the local placement; lets systems notice moves cheaply.
    // Writing the value a placement already holds (bit for bit) changes nothing: neither this
    // nor the world stamps below, so an animation holding a pose moves no physics.
    uint32_t version() const { return version_; }
    // Takes a new, larger value whenever the world placement may have changed: a change of this
    // local placement or of an ancestor's, or a new parent here or above. Never zero. Equal
    // stamps read at two moments mean the world placement is the same.
    uint64_t worldStamp() const { return worldStamp_; }

    // The owner's parent changed: its world placement and everything below it are stale.
    void parentChanged();
    // Grows whenever any object anywhere changes its parent (ordering by depth stays valid
    // while it holds).
    static uint64_t hierarchyRevision();

  private:
    void changed();
    // Gives this transform and every one below it the stamp.
    void stamp(uint64_t at);

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    uint32_t version_ = 0;
    uint64_t worldStamp_;
    // World matrix, its inverse and rotation as last computed, valid while the world stamp
    // they were computed at holds: repeated queries between moves cost a comparison instead of
    // a walk up the parents (or an inversion: placing the children of one parent in world
    // space inverts its matrix once).
    mutable uint64_t matrixAt_ = 0, inverseAt_ = 0, rotationAt_ = 0, placementAt_ = 0;
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 inverseMatrix_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable WorldPlacement placement_;
};

// Euler conversion in the engine's convention (z, then x, then y; degrees).
glm::quat quatFromEuler(const glm::vec3& degrees);
glm::vec3 eulerFromQuat(const glm::quat& q);

// Two vectors count as equal when the squared length of their difference is below 1e-10.
inline bool approxEqual(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

class Collider;
class RigidBody;

// Whether queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0.0f};   // where the ray (or the swept sphere) touches the surface
    glm::vec3 normal{0.0f};  // surface normal there, unit length
    float distance = 0.0f;   // from the origin along the direction (sphere: its centre's travel)
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;  // the body the collider belongs to, if any
    // Mesh colliders: the hit triangle and both texture-coordinate sets interpolated at the
    // point (zero for other shapes, or when the mesh has no such set).
    int triangleIndex = -1;
    glm::vec2 textureCoord{0.0f};
    glm::vec2 textureCoord2{0.0f};
};

// Scene queries against the physics world of the current engine. Each sees the scene as it is
// now (transforms written since the last step included). A layer mask has bit n set for layer
// n (Layers::mask builds one from names). Without a PhysicsWorld module they find nothing.
class Physics {
  public:
    static constexpr uint32_t allLayers = 0xffffffffu;
    static constexpr float infinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance. A ray starting inside a shape does
    // not hit that shape. Mesh colliders are hit on their front faces only.
    static std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance = infinity,
                                             uint32_t layerMask = allLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider overlapping the sphere, each once (pointers valid for this frame).
    static std::vector<Collider*> sphereOverlap(const glm::vec3& center, float radius,
                                                uint32_t layerMask = allLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // Sweeps a sphere from origin along direction and reports the first collider it meets.
    // A collider the sphere already overlaps at the start may be reported at distance 0.
    static std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius,
                                                const glm::vec3& direction,
                                                float maxDistance = infinity,
                                                uint32_t layerMask = allLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);

    static glm::vec3 gravity();
    static void setGravity(const glm::vec3& gravity);

    // While one lives, queries bring the world in step with the scene only at the first of
    // them: for a burst of queries (an aiming search) over a scene that does not change in
    // between. Changes made to the scene inside the batch are seen after it ends. Nests.
    class QueryBatch {
      public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;
    };

    // What may touch a sphere inside a box of space, gathered from the broad phase once, for
    // many sphere overlaps there (a path tested point by point). sphereOverlap answers exactly
    // what Physics::sphereOverlap answers (the same colliders in the same order); a sphere
    // reaching out of the box is asked of the whole world. The gathering holds while nothing
    // in the scene changes: keep a region inside one QueryBatch.
    class OverlapRegion {
      public:
        OverlapRegion(const glm::vec3& min, const glm::vec3& max, uint32_t layerMask = allLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
        ~OverlapRegion();
        OverlapRegion(const OverlapRegion&) = delete;
        OverlapRegion& operator=(const OverlapRegion&) = delete;

        std::vector<Collider*> sphereOverlap(const glm::vec3& center, float radius) const;
        // Collision objects gathered (for tests).
        size_t gathered() const;

        struct Impl;

      private:
        std::unique_ptr<Impl> impl_;
    };
};

}  // namespace engine

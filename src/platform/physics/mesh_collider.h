#pragma once

#include <array>
#include <memory>
#include <utility>

#include "platform/physics/collider.h"
#include "platform/physics/collision_mesh.h"

namespace engine {

// A triangle mesh. Its triangles come from setMesh (or the template's "plane"), otherwise
// from a MeshSource component on the same object. A mesh collider is always static: it
// follows its transform but never joins a body's shape (Bullet's triangle meshes do not move
// as dynamic shapes). Ray hits on it carry both texture-coordinate sets.
//
// Template fields: plane ({"size": [x, z], "cells": [nx, nz]}: a built-in subdivided plane,
// see makePlaneMesh), plus the Collider fields.
class MeshCollider final : public Collider {
  public:
    const std::shared_ptr<const CollisionMesh>& mesh() const { return mesh_; }
    // Starts building the mesh's triangle tree on a background worker (one per mesh, shared),
    // so that the collider's first physics step does not build it.
    void setMesh(std::shared_ptr<const CollisionMesh> mesh);

    // Texture coordinates (first and second set) at a world point on a triangle of the mesh
    // the collider was last built from; zero when there is none.
    std::pair<glm::vec2, glm::vec2> textureCoordsAt(int triangle, const glm::vec3& point) const;

    void readFields(FieldReader& r) override;

  private:
    struct PlaneFields {
        glm::vec2 size{10.0f, 10.0f};
        std::array<int, 2> cells{10, 10};
        void readFields(FieldReader& r);
    };

    std::shared_ptr<const CollisionMesh> currentMesh() const;
    std::unique_ptr<btCollisionShape> createShape(ColliderState& state) override;
    float sizeShape(btCollisionShape& shape, const glm::vec3& scale) const override;
    bool joinsBodies() const override { return false; }
    bool shapeOutdated(const ColliderState& state) const override;

    std::shared_ptr<const CollisionMesh> mesh_;
    std::shared_ptr<void> treeAhead_;  // the shared triangle tree of mesh_, being built
};

}  // namespace engine

#pragma once

#include <memory>
#include <optional>

#include "platform/core/component.h"
#include "platform/render/active_list.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/primitives.h"

namespace engine {

// Draws a mesh with a material at its object's placement.
//
// Template fields:
//   "mesh"      a primitive: "sphere" or {"shape": "roundedBox", "size": [2, 1, 1], ...}
//               (see MeshShape)
//   "material"  a material resource path ("Materials/Snow") or an inline material
//               ({"shader": "Toon", "properties": {...}}); default: the lit "Toon" material
//   "color"     [r, g, b, a]: this renderer's "_Color", over the shared material's
//   "castShadows", "receiveShadows" (bool, default true)
class MeshRenderer : public Component {
  public:
    bool castShadows = true;
    bool receiveShadows = true;

    // A primitive named by the template is built (or found shared) on the first call: a run
    // that never draws nor measures it never builds its vertices.
    const std::shared_ptr<const Mesh>& mesh() const;
    void setMesh(std::shared_ptr<const Mesh> mesh);

    // The material as shared with other renderers (or this renderer's own, once made).
    const std::shared_ptr<const Material>& sharedMaterial() const { return shared_; }
    void setSharedMaterial(std::shared_ptr<const Material> material);
    // This renderer's own material: a copy of the shared one made on the first call and kept
    // from then on, so that changing it changes this renderer only.
    Material& material();
    bool hasOwnMaterial() const { return own_ != nullptr; }

    // Values drawn over the material's for this renderer only (cheaper than an own material:
    // renderers that differ only here still share one material).
    PropertyBlock& properties() { return properties_; }
    const PropertyBlock& properties() const { return properties_; }
    void setColor(glm::vec4 c) { properties_.setColor("_Color", c); }

    // The mesh's bounds in world space.
    Bounds worldBounds() const;

    void readFields(FieldReader& r) override;

    // The detail levels of the mesh drawn last by a camera and into the shadow map (-1: none
    // yet; see outlineLevel in frame_plan.h), kept so that an outline wavering about a
    // level's limit does not switch meshes frame after frame. The frame planner's.
    struct DrawnLevels {
        int camera = -1;
        int shadow = -1;
    };
    DrawnLevels& drawnLevels() const { return drawnLevels_; }

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    mutable std::shared_ptr<const Mesh> mesh_;
    // The template's primitive while mesh() has not been asked for yet (checked valid).
    mutable std::optional<MeshShape> pendingShape_;
    std::shared_ptr<const Material> shared_;
    std::shared_ptr<Material> own_;
    PropertyBlock properties_;
    ActiveSlot activeSlot_;
    mutable DrawnLevels drawnLevels_;
};

}  // namespace engine

/*
 * Holds what a renderer draws: a mesh, a material that is shared until someone asks to change it,
 * and per-renderer values on top. Template reading only notes a primitive's shape; mesh() builds
 * it on first need, which worldBounds also triggers. While enabled, the renderer sits in the
 * active list.
 */
#include "platform/render/mesh_renderer.h"

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/render/active_list.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(MeshRenderer, "MeshRenderer");

// Dropping own_ makes the next material() call copy the new material. References from earlier
// material() calls must not be used afterwards.
void MeshRenderer::setSharedMaterial(std::shared_ptr<const Material> material) {
    shared_ = std::move(material);
    own_.reset();
}

Material& MeshRenderer::material() {
    if (!own_) {
        own_ = shared_ ? std::make_shared<Material>(*shared_)
                       : std::make_shared<Material>(*Material::defaultLit());
        // shared_ must follow the copy, or sharedMaterial() would go on returning the original and
        // miss later changes.
        shared_ = own_;
    }
    return *own_;
}

const std::shared_ptr<const Mesh>& MeshRenderer::mesh() const {
    if (pendingShape_) {
        mesh_ = primitiveMesh(*pendingShape_);
        pendingShape_.reset();
    }
    return mesh_;
}

void MeshRenderer::setMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    pendingShape_.reset();
    drawnLevels_ = {};
}

Bounds MeshRenderer::worldBounds() const {
    const Mesh* m = mesh().get();
    // Without a mesh the box has zero size and sits at the object's position.
    if (!m) return {transform().position(), transform().position()};
    return m->bounds().transformed(transform().localToWorldMatrix());
}

void MeshRenderer::readFields(FieldReader& r) {
    if (const nlohmann::json* m = r.take("mesh")) {
        MeshShape shape;
        if (m->is_string()) {
            shape.shape = m->get<std::string>();
        } else if (m->is_object()) {
            FieldReader nested(*m, "mesh", r.context());
            shape.readFields(nested);
            if (r.failed()) return;
            for (const std::string& key : nested.unusedKeys({}))
                return r.fail("mesh/" + key, "unknown measurement of a mesh");
        } else {
            return r.fail("mesh", "expected a shape name or {\"shape\": ...}");
        }
        if (!shape.valid())
            return r.fail("mesh", "unknown shape or bad measurements: " + m->dump());
        // This must come before pendingShape_ is set, because setMesh clears it; the other way
        // round the template's shape would be lost.
        setMesh(nullptr);
        pendingShape_ = std::move(shape);
    }
    readMaterialField(r, "material", shared_);
    if (r.failed()) return;
    glm::vec4 color{0};
    // Set only when given, since a stored "_Color" would override the material's own.
    if (r.has("color")) {
        r("color", color);
        setColor(color);
    }
    r("castShadows", castShadows);
    r("receiveShadows", receiveShadows);
}

void MeshRenderer::awake() {
    if (!shared_) shared_ = Material::defaultLit();
}

void MeshRenderer::onEnable() {
    ActiveList<MeshRenderer>::add(this, activeSlot_);
}

void MeshRenderer::onDisable() {
    ActiveList<MeshRenderer>::remove(this, activeSlot_);
}

}  // namespace engine

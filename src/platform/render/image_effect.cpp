/*
 * A component that draws source into destination through a material of its own.
 */
#include "platform/render/image_effect.h"

#include "platform/render/graphics.h"
#include "platform/resources/field_reader.h"

namespace engine {

GLIMMET_REGISTER_COMPONENT(MaterialEffect, "MaterialEffect");

void MaterialEffect::onRenderImage(RenderTexture& source, RenderTexture& destination) {
    Graphics::blit(source, destination, material.get());
}

void MaterialEffect::readFields(FieldReader& r) {
    std::shared_ptr<const Material> shared;
    readMaterialField(r, "material", shared);
    // The copy keeps changes to this effect's material out of the shared one.
    if (shared) material = std::make_shared<Material>(*shared);
}

}  // namespace engine

/*
 * Distorts the rendered picture by drawing it through a material whose settings are changed at
 * random before each image. The material itself holds the state: shake reads back the values it
 * left last time and moves them on, so the speed of the effect follows the number of images drawn.
 */
#include "stage/rewind_effect.h"

#include "platform/core/random.h"
#include "platform/render/graphics.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"

GLIMMET_REGISTER_COMPONENT(rewindEffect, "rewindEffect");

void rewindEffect::readFields(engine::FieldReader& r) {
    std::shared_ptr<const engine::Material> shared;
    engine::readMaterialField(r, "_material", shared);
    // A private copy, since shake writes to the material and would otherwise alter the shared one.
    if (shared) _material = std::make_shared<engine::Material>(*shared);
}

void rewindEffect::awake() {
    if (_material) return;
    _material = engine::Material::create("Custom/RewindEffect");
    if (!_material) return;
    _material->setTexture("_SecondaryTex",
                          engine::Resources::load<engine::Texture2D>("Textures/TVnoise"));
    _material->setFloat("_OffsetPosY", 0);
    _material->setFloat("_OffsetColor", 0.01f);
    _material->setFloat("_OffsetDistortion", 480);
    _material->setFloat("_Intensity", 0.64f);
}

void rewindEffect::onRenderImage(engine::RenderTexture& source,
                                 engine::RenderTexture& destination) {
    if (_material) shake(*_material);
    engine::Graphics::blit(source, destination, _material.get());
}

void rewindEffect::shake(engine::Material& m) {
    using engine::Random;
    m.setFloat("_OffsetNoiseX", Random::range(0.0f, 0.6f));
    // A random walk: each image moves the last value by at most 0.03 either way.
    m.setFloat("_OffsetNoiseY", m.getFloat("_OffsetNoiseY") + Random::range(-0.03f, 0.03f));

    // The picture rolls away now and then and settles back, never crossing the middle.
    const float y = m.getFloat("_OffsetPosY");
    // From 0.4 the step is between 0 and 0.4, so the result keeps its sign or lands on 0; only at
    // exactly 0 can a new jump be drawn.
    if (y > 0)
        m.setFloat("_OffsetPosY", y - Random::range(0.0f, y));
    else if (y < 0)
        m.setFloat("_OffsetPosY", y + Random::range(0.0f, -y));
    else if (Random::range(0, 150) == 1)
        m.setFloat("_OffsetPosY", Random::range(-0.5f, 0.5f));

    // The colour fringe fades to a faint one and flares up again rarely.
    const float c = m.getFloat("_OffsetColor");
    // A flare of 0.1 needs about 97 images to fade to 0.003.
    if (c > 0.003f)
        m.setFloat("_OffsetColor", c - 0.001f);
    else if (Random::range(0, 400) == 1)
        m.setFloat("_OffsetColor", Random::range(0.003f, 0.1f));

    m.setFloat("_OffsetDistortion",
               Random::range(0, 15) == 1 ? Random::range(1.0f, 480.0f) : 480.0f);
}

/*
 * Starts a tween on a key press; Growth and Shrinked each pass a callback that starts the other.
 */
#include "play/shrink.h"

#include "platform/input/input.h"
#include "platform/resources/component_registry.h"
#include "play/animation_object_manager.h"

GLIMMET_REGISTER_COMPONENT(Shrink, "Shrink");

void Shrink::update() {
    if (engine::Input::keyPressed("A"))
        Shrinked();
    else if (engine::Input::keyPressed("B"))
        Growth();
}

void Shrink::Growth() {
    // The callback checks a Ref instead of capturing this, so nothing is called once the Ref
    // yields null.
    const engine::Ref<Shrink> self(this);
    Anim::AnimationObjectManager::Growth(gameObject(), glm::vec3(5), 0.3f, [self] {
        if (Shrink* s = self.get()) s->Shrinked();
    });
}

void Shrink::Shrinked() {
    const engine::Ref<Shrink> self(this);
    Anim::AnimationObjectManager::Shrinked(gameObject(), 0.3f, [self] {
        if (Shrink* s = self.get()) s->Growth();
    });
}

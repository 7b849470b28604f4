/*
 * Switches components on and off while keeping onEnable and onDisable calls paired, and notes
 * which components lack update hooks of their own.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace engine {

Component::~Component() = default;

void Component::update() {
    lacksUpdate_ = true;
}

void Component::fixedUpdate() {
    lacksFixedUpdate_ = true;
}

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!owner_) return;  // not attached yet (a template reading its fields)
    owner_->scene().runningChanged();
    if (enabled) owner_->scene().mayStart();
    if (!awoken_ || !owner_->activeInHierarchy() || destroyed_) return;
    if (enabled && !enableCalled_) {
        // Set before the hook runs, so an onEnable that disables its own component still gets the
        // matching onDisable.
        enableCalled_ = true;
        onEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
}

}  // namespace engine

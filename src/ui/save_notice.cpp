/*
 * Show() sets a deadline on the unscaled clock and update() hides the object once it is reached.
 */
#include "ui/save_notice.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

GLIMMET_REGISTER_COMPONENT(SaveNotice, "SaveNotice");

void SaveNotice::readFields(engine::FieldReader& r) {
    r("seconds", seconds);
}

void SaveNotice::Show() {
    // The deadline is replaced, not extended: with 3 seconds, showings at 10 and 12 end at 15.
    hideAt_ = engine::Time::unscaledTime() + seconds;
    gameObject().setActive(true);
}

bool SaveNotice::shown() const {
    return gameObject().activeInHierarchy();
}

void SaveNotice::update() {
    if (engine::Time::unscaledTime() >= hideAt_) gameObject().setActive(false);
}

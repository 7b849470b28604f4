#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Equipment;

// One named slot of the player character's skeleton that holds at most one worn piece.
//
// Template fields: "part" (a BODY_PART name such as "HEAD_UPPER").
class BodyPart : public engine::Component {
  public:
    enum class BODY_PART {
        NONE = 0,
        HEAD_UPPER = 1,
        HEAD_LOWER = 2,
        NECK = 3,
        SHOULDER_RIGHT = 4,
        SHOULDER_LEFT = 5,
        BODY_UPPER = 6,
        BODY_LOWER = 7,
        LEG_RIGHT = 8,
        LEG_LEFT = 9,
        ARM_RIGHT = 10,
        ARM_LEFT = 11,
    };

    BODY_PART part = BODY_PART::NONE;
    engine::Ref<Equipment> equipment;  // the piece attached here; absent when none

    void readFields(engine::FieldReader& r) override;
};

// Reads a BODY_PART written by name.
void readBodyPart(engine::FieldReader& r, const char* key, BodyPart::BODY_PART& field);

// On the root of every piece template: the slot the piece goes to when it is put on.
//
// Template fields: "part" (a BODY_PART name).
class Equipment : public engine::Component {
  public:
    BodyPart::BODY_PART part = BodyPart::BODY_PART::NONE;

    void readFields(engine::FieldReader& r) override;
};

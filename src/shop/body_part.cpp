/*
 * Reads the body slot of a skeleton part or of a wearable piece from its template fields. Both
 * components go through readBodyPart(), so they accept the same names.
 */
#include "shop/body_part.h"

#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"

GLIMMET_REGISTER_COMPONENT(BodyPart, "BodyPart");
GLIMMET_REGISTER_COMPONENT(Equipment, "Equipment");

void readBodyPart(engine::FieldReader& r, const char* key, BodyPart::BODY_PART& field) {
    using P = BodyPart::BODY_PART;
    // A value without a row here has no name to be written by, so a new BODY_PART needs one too.
    // "NECK" gives P::NECK, which is 3.
    r(key, field,
      {{"NONE", P::NONE},
       {"HEAD_UPPER", P::HEAD_UPPER},
       {"HEAD_LOWER", P::HEAD_LOWER},
       {"NECK", P::NECK},
       {"SHOULDER_RIGHT", P::SHOULDER_RIGHT},
       {"SHOULDER_LEFT", P::SHOULDER_LEFT},
       {"BODY_UPPER", P::BODY_UPPER},
       {"BODY_LOWER", P::BODY_LOWER},
       {"LEG_RIGHT", P::LEG_RIGHT},
       {"LEG_LEFT", P::LEG_LEFT},
       {"ARM_RIGHT", P::ARM_RIGHT},
       {"ARM_LEFT", P::ARM_LEFT}});
}

void BodyPart::readFields(engine::FieldReader& r) {
    readBodyPart(r, "part", part);
}

void Equipment::readFields(engine::FieldReader& r) {
    readBodyPart(r, "part", part);
}

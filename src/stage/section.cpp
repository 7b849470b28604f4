/*
 * Sets up a section in three steps: fields are read from the template, awake() fills the obstacle
 * list if the template gave none, and start() passes the snow choice to the controller.
 */
#include "stage/section.h"

#include "platform/core/game_object.h"
#include "platform/resources/field_reader.h"
#include "play/glimmet_obstacle.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"

GLIMMET_REGISTER_COMPONENT(Section, "Section");

void Section::readFields(engine::FieldReader& r) {
    r("maxBalls", maxBalls);
    r("specialFX", specialFX);
    // The key alone engages the optional, so a template with an empty list keeps it empty and
    // awake() collects nothing.
    if (r.has("glimmetObstacles")) {
        glimmetObstacles.emplace();
        r("glimmetObstacles", *glimmetObstacles);
    }
}

void Section::awake() {
    if (glimmetObstacles) return;
    ZORVIK::Log("Setup Section");
    glimmetObstacles.emplace();
    for (GlimmetObstacle* o : gameObject().getComponentsInChildren<GlimmetObstacle>())
        glimmetObstacles->emplace_back(o);
}

void Section::start() {
    // Only an existing controller is told; a section never creates one.
    if (GameManager* gm = GameManager::existingInstance())
        gm->ShowSpecialFXParticle(SpecialFX::SNOW, specialFX == SpecialFX::SNOW);
}

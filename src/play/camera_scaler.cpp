/*
 * Adapts the camera's size and height to the screen's shape in a single pass at start, logging
 * both aspect ratios.
 */
#include "play/camera_scaler.h"

#include <cmath>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/painter2d.h"
#include "platform/resources/component_registry.h"
#include "services/zorvik.h"

GLIMMET_REGISTER_COMPONENT(CameraScaler, "CameraScaler");

float CameraScaler::AspectDifference(glm::ivec2 screen) const {
    // Converted before dividing, as integers would give 1 instead of 1.6. A 1080 x 1920 screen has
    // 1.778, so d is about 0.178 and size 5 becomes 5.89.
    const float reference = float(heightDefault) / float(widthDefault);
    const float actual = float(screen.y) / float(screen.x);
    return std::abs(reference - actual);
}

void CameraScaler::start() {
    camera = gameObject().getComponent<engine::Camera>();
    const glm::ivec2 screen = engine::screenSize();
    std::ostringstream line;
    line << float(heightDefault) / float(widthDefault) << " -- "
         << float(screen.y) / float(screen.x);
    ZORVIK::Log(line.str());
    const float d = AspectDifference(screen);
    if (engine::Camera* cam = camera.get()) cam->orthographicSize += d * cam->orthographicSize;
    glm::vec3 position = transform().position();
    // Scales about world height zero: a camera at y = 0 stays, one below moves further down.
    position.y += d * position.y;
    transform().setPosition(position);
}

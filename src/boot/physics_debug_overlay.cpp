/*
 * Projects both ends of each physics debug line to the screen and fills the stretch between them
 * with small quads.
 */
#include "boot/physics_debug_overlay.h"

#include <algorithm>

#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"

void PhysicsDebugOverlay::drawOverlay(engine::Painter2D& painter) {
    engine::PhysicsWorld* world = engine::PhysicsWorld::find();
    const engine::Camera* cam = engine::Camera::main();
    if (!world || !cam) return;
    const engine::ScreenProjector toScreen(*cam);
    constexpr float kStep = 3.0f;  // pixels between dots
    constexpr glm::vec2 kDot{1.0f};
    for (const engine::DebugLine& line : world->debugLines()) {
        const glm::vec3 a = toScreen(line.from);
        const glm::vec3 b = toScreen(line.to);
        // A line with just one end behind the camera is left out whole, not cut at the view's
        // edge.
        if (a.z <= 0 || b.z <= 0) continue;  // behind the camera
        const glm::vec2 from(a), to(b);
        const int dots = std::clamp(int(glm::distance(from, to) / kStep), 1, 400);
        const glm::vec4 colour(line.color, 1.0f);
        for (int i = 0; i <= dots; ++i) {
            const glm::vec2 p = glm::mix(from, to, float(i) / float(dots));
            painter.drawQuad(p - kDot, p + kDot, colour);
        }
    }
}

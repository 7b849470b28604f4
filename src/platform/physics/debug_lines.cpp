/*
 * Turns Bullet's debug drawing calls into glm line entries and sends its warnings to the log.
 */
#include "platform/physics/debug_lines.h"

#include <string>

#include "platform/core/log.h"
#include "platform/physics/bullet_bridge.h"

namespace engine {

void DebugLineCollector::drawLine(const btVector3& from, const btVector3& to,
                                  const btVector3& color) {
    lines.push_back({toGlm(from), toGlm(to), toGlm(color)});
}

void DebugLineCollector::drawContactPoint(const btVector3& point, const btVector3& normal,
                                          btScalar distance, int /*lifeTime*/,
                                          const btVector3& color) {
    // The line's length is the contact distance; a negative distance, meaning overlap, draws it
    // against the normal.
    drawLine(point, point + normal * distance, color);
}

void DebugLineCollector::reportErrorWarning(const char* warning) {
    logWarning(std::string("physics: ") + warning);
}

}  // namespace engine

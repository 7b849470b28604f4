/*
 * Acts as the drawer that Bullet calls while it draws the world, gathering the results in a public
 * list. Nothing here empties that list, so lines from successive draws add up until the owner
 * clears or takes them.
 */
#pragma once

// Inside the physics module only: collects Bullet's debug drawing as a list of lines.

#include <LinearMath/btIDebugDraw.h>

#include <vector>

#include "platform/physics/physics_world.h"

namespace engine {

class DebugLineCollector final : public btIDebugDraw {
  public:
    std::vector<DebugLine> lines;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* warning) override;
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

  private:
    // Bullet asks for these bits to decide what to draw: shape wireframes, constraints and their
    // limits.
    int mode_ = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

}  // namespace engine

/*
 * Walks from an object up to its root and stops at the first driver that reports it is posing.
 */
#include "platform/core/pose_driver.h"

#include "platform/core/game_object.h"

namespace engine {

bool isPosedByDriver(const GameObject& object) {
    for (const GameObject* go = &object; go; go = go->parent())
        for (const PoseDriver* driver : go->poseDrivers())
            if (driver->posesHierarchy()) return true;
    return false;
}

}  // namespace engine

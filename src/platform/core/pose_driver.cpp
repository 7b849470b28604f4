#include "platform/core/pose_driver.h"

#include "platform/core/game_object.h"

namespace engine {

bool isPosedByDriver(const GameObject& object) {
    for (const GameObject* go = &object; go; go = go->parent())
        if (go->poseDriverCount() > 0)
            for (const auto& c : go->components())
                if (const auto* driver = dynamic_cast<const PoseDriver*>(c.get()))
                    if (driver->posesHierarchy()) return true;
    return false;
}

}  // namespace engine

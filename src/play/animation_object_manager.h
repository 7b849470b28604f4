#pragma once

#include <functional>
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

namespace Anim {

// Size animations that swap sections: the direct children of an object pop up a little and
// shrink to nothing, or grow from nothing with a small overshoot. Game time, the tween
// library's default easing.
class AnimationObjectManager {
  public:
    // Pops each direct child to its scale + 0.15 over duration / 2, then shrinks it to zero
    // over duration, then deactivates root. Colliders below are switched off. onComplete runs
    // once (given to the first child only). Nothing happens without children.
    static void Shrinked(engine::GameObject& root, float duration,
                         std::function<void()> onComplete);
    // Activates root and grows each direct child from zero to targetSize + 0.15 over duration,
    // then to targetSize over duration. Bodies below are frozen and colliders off while it
    // grows; at the end constraints are cleared and every collider is on.
    static void Growth(engine::GameObject& root, glm::vec3 targetSize, float duration,
                       std::function<void()> onComplete);

    static void _Shrinked(engine::GameObject& child, float duration, engine::GameObject& root,
                          std::function<void()> onComplete);
    static void _Growth(engine::GameObject& child, glm::vec3 targetSize, float duration,
                        std::function<void()> onComplete);
};

}  // namespace Anim

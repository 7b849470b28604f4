/*
 * Runs two-stage scale tweens on the active direct children of an object. The public call starts
 * the first stage on each child, and that stage's completion starts the second through the
 * underscored method. Objects are held by Ref between stages and looked up again before use, since
 * they may be destroyed while a tween runs. The caller's callback travels with the first child
 * alone, so several children do not call it several times.
 */
#include "play/animation_object_manager.h"

#include "platform/anim/tweens.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace Anim {
namespace {

// Added to each axis, not multiplied: scale 1 peaks at 1.15, scale 0.2 at 0.35.
constexpr glm::vec3 kOvershoot{0.15f};

// The direct children of root, found among its active descendants in hierarchy order.
std::vector<engine::Ref<engine::GameObject>> activeChildren(engine::GameObject& root) {
    std::vector<engine::Ref<engine::GameObject>> out;
    if (!root.activeInHierarchy()) return out;
    for (engine::GameObject* c : root.children())
        if (c->activeInHierarchy()) out.emplace_back(c);
    return out;
}

void setColliders(engine::GameObject& object, bool enabled) {
    for (engine::Collider* c : object.getComponentsInChildren<engine::Collider>())
        c->setEnabled(enabled);
}

void setFrozen(engine::GameObject& object, bool frozen) {
    for (engine::RigidBody* b : object.getComponentsInChildren<engine::RigidBody>())
        b->setConstraints(frozen ? engine::RigidBody::FreezeAll : engine::RigidBody::FreezeNone);
}

}  // namespace

void AnimationObjectManager::Shrinked(engine::GameObject& root, float duration,
                                      std::function<void()> onComplete) {
    const engine::Ref<engine::GameObject> rootRef(&root);
    bool first = true;
    for (const auto& ref : activeChildren(root)) {
        engine::GameObject& child = *ref;
        const glm::vec3 s = child.transform().localScale();
        setColliders(child, false);
        // The first round moves onComplete out, so it must not be read afterwards; later children
        // carry an empty function.
        std::function<void()> done = first ? std::move(onComplete) : std::function<void()>();
        first = false;
        engine::Tweens::scale(child, s + kOvershoot, duration * 0.5f)
            .onComplete([ref, rootRef, duration, done] {
                engine::GameObject* c = ref.get();
                engine::GameObject* r = rootRef.get();
                // Both must still exist, because the second stage takes them by reference.
                if (c && r) _Shrinked(*c, duration, *r, done);
            });
    }
}

void AnimationObjectManager::_Shrinked(engine::GameObject& child, float duration,
                                       engine::GameObject& root, std::function<void()> onComplete) {
    const engine::Ref<engine::GameObject> rootRef(&root);
    engine::Tweens::scale(child, glm::vec3(0), duration).onComplete([rootRef, onComplete] {
        // The callback comes before the deactivation, so it still runs with root not yet switched
        // off by this child. Root is looked up only afterwards, as the callback may destroy it.
        if (onComplete) onComplete();
        if (engine::GameObject* r = rootRef.get()) r->setActive(false);
    });
}

void AnimationObjectManager::Growth(engine::GameObject& root, glm::vec3 targetSize, float duration,
                                    std::function<void()> onComplete) {
    // Must come before activeChildren, which returns an empty list for an inactive root.
    root.setActive(true);
    bool first = true;
    for (const auto& ref : activeChildren(root)) {
        engine::GameObject& child = *ref;
        child.setActive(true);
        child.transform().setLocalScale(glm::vec3(0));
        setFrozen(child, true);
        setColliders(child, false);
        std::function<void()> done = first ? std::move(onComplete) : std::function<void()>();
        first = false;
        // Each stage takes the full duration: with targetSize 1 and duration 0.5 the child reaches
        // 1.15 at 0.5 and settles at 1 at 1.0.
        engine::Tweens::scale(child, targetSize + kOvershoot, duration)
            .onComplete([ref, targetSize, duration, done] {
                if (engine::GameObject* c = ref.get()) _Growth(*c, targetSize, duration, done);
            });
    }
}

void AnimationObjectManager::_Growth(engine::GameObject& child, glm::vec3 targetSize,
                                     float duration, std::function<void()> onComplete) {
    const engine::Ref<engine::GameObject> ref(&child);
    engine::Tweens::scale(child, targetSize, duration).onComplete([ref, onComplete] {
        if (engine::GameObject* c = ref.get()) {
            // Constraints set in a template are cleared too, and every collider comes on.
            setFrozen(*c, false);
            for (engine::Collider* col : c->getComponentsInChildren<engine::Collider>())
                col->setEnabled(true);
        }
        // Outside the check on the child, so the callback does not depend on it still existing;
        // physics is restored before it runs.
        if (onComplete) onComplete();
    });
}

}  // namespace Anim

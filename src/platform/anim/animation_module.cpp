#include "platform/anim/animation_module.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/time.h"

namespace engine {

void AnimationModule::add(Animator& player) {
    players_.emplace_back(&player);
}

void AnimationModule::remove(Animator& player) {
    const Ref<Animator> ref(&player);
    const auto it = std::find(players_.begin(), players_.end(), ref);
    // Cleared, not erased: the list may be walked right now.
    if (it != players_.end()) *it = nullptr;
}

void AnimationModule::advanceAnimation(float dt) {
    // Players switched on during this pass (by an event or hook) start next frame.
    const size_t count = players_.size();
    for (size_t i = 0; i < count; ++i)
        if (Animator* a = players_[i].get())
            a->advance(a->unscaledTime() ? Time::unscaledDeltaTime() : dt);
    std::erase_if(players_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine

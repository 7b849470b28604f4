// The animator controller and clip readers: any JSON gives a controller or clip or an error;
// a clip's events are in order within its length; a controller that reads is played on an
// object through each of its states for a few frames.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "boot/game_runtime.h"
#include "fuzz_support.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::game(false);
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (doc.is_discarded()) return 0;

    std::string error;
    if (const auto clip = engine::AnimationClip::fromJson(doc, "", error)) {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(clip->length >= 0);
        float last = 0;
        for (const engine::ClipEvent& e : clip->events) {
            FUZZ_CHECK(e.time >= last && e.time <= clip->length);
            last = e.time;
        }
    } else {
        FUZZ_CHECK(!error.empty());
    }

    error.clear();
    const auto controller = engine::AnimatorController::fromJson(doc, error);
    if (!controller) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    engine::Engine& eng = fuzz::game(false).engine();
    engine::GameObject& go = eng.scene().createObject("Animated");
    eng.scene().createObject("Child", &go);
    auto& animator = go.addComponent<engine::Animator>();
    animator.setController(controller);
    eng.runFrames(2);
    for (size_t l = 0; l < controller->layers.size(); ++l)
        for (const engine::AnimatorState& state : controller->layers[l].states) {
            animator.play(state.name, int(l));
            eng.runFrames(2);
        }
    const std::vector<engine::GameObject*> roots = eng.scene().roots();
    for (engine::GameObject* root : roots) eng.scene().destroy(*root);
    eng.frame();
    return 0;
}

#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/state_behaviour.h"

namespace engine {

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // never null; a state without one is empty
    float speed = 1;                            // negative plays the clip backwards
    bool loop = false;
    int next = -1;  // index of the state that follows the end, -1: the state stays at its end
    struct Behaviour {
        std::string type;
        StateBehaviourRegistry::Factory create;
    };
    std::vector<Behaviour> behaviours;
};

struct AnimatorLayer {
    std::string name;
    int entry = 0;  // index of the state the layer starts in
    std::vector<AnimatorState> states;

    // Index of the state, or -1.
    int find(std::string_view state) const;
};

// The state machines of an animation player, shared by every player that names it. JSON,
// loaded as a resource (Resources::load<AnimatorController>("Animators/Player")):
//
//   { "clips": { "Wave": { ...clip... } },          (optional: clips named by the states)
//     "layers": [
//       { "name": "Base", "entry": "Idle",          (entry: default the first state)
//         "states": [
//           { "name": "Idle", "clip": "Wave", "loop": true },
//           { "name": "Throw", "clip": "Animations/Player/Throw", "next": "Idle" },
//           { "name": "Throw_Rev", "clip": "Animations/Player/Throw", "speed": -1,
//             "next": "Idle" } ] },
//       { "name": "Release", "entry": "Ready",
//         "states": [
//           { "name": "Ready" },
//           { "name": "Throw", "clip": { "length": 0.3 }, "next": "Ready",
//             "behaviours": ["GlimmetAnimationController"] } ] } ] }
//
// "clip" is the name of an entry of "clips", else a clip resource path, or a clip object
// written in place (the format is in animation_clip.h); a state without a clip has length 0.
// "speed" defaults to 1, "loop" to false. "next" names a state of the same layer: a state
// that is not looping moves on to it when it ends; without "next" it stays on its last pose.
// "behaviours" name registered StateBehaviour types.
struct AnimatorController {
    std::vector<AnimatorLayer> layers;

    // Null and an error "<json path>: <problem>" when the description is wrong (unknown
    // state, clip or behaviour names included).
    static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& doc,
                                                        std::string& error);
};

}  // namespace engine

#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"

namespace engine {

// What a clip curve drives on its target object.
enum class ClipProperty { LocalPosition, LocalEulerAngles, LocalScale, Active, Channel };

struct ClipCurve {
    std::string path;  // "/"-separated child names from the player's object; "" is the object
    ClipProperty property = ClipProperty::LocalPosition;
    // Transform properties: the axes driven, firstAxis .. firstAxis + axes - 1 (0 is x).
    int firstAxis = 0;
    int axes = 3;
    // Channel: the registered type name of an Animatable component on the target, and the
    // channel (Animatable::setAnimatedValue).
    std::string component;
    std::string channel;
    AnimationCurve curve;
};

// An operation called at a moment of the clip (see AnimationEvents).
struct ClipEvent {
    float time = 0;
    std::string function;
};

// Curves and events over time, played by animator states. JSON, inline in a controller or as
// a resource of its own (Resources::load<AnimationClip>("Animations/Player/Throw")):
//
//   { "length": 0.8,                  (optional; default: the last key or event time)
//     "curves": [
//       { "path": "Arm/Hand", "property": "localPosition",
//         "keys": [[0, [0, 1, 0]], [0.4, [0, 2, 0]]] },
//       { "path": "Arm", "property": "localEulerAngles.x", "interpolation": "smooth",
//         "keys": [[0, 0], [0.2, 60], [0.4, 90]] },
//       { "path": "Glow", "property": "active", "keys": [[0, true], [0.3, false]] },
//       { "path": "Bar", "component": "Image", "channel": "fillAmount",
//         "keys": [[0, 0], [1, 1]] } ],
//     "events": [ { "time": 0.35, "function": "RecordThrow" } ] }
//
// Properties: localPosition, localEulerAngles (degrees, each axis moves on its own curve, so
// 0 to 360 is a full turn) and localScale, whole ([x, y, z] values) or one axis (".x", ".y",
// ".z", number values); active (true/false, always stepped). Interpolation: "linear"
// (default), "step" or "smooth". Key times must not decrease.
struct AnimationClip {
    float length = 0;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;  // sorted by time, all within [0, length]

    // Null and an error "<json path>: <problem>" when the description is wrong.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& doc,
                                                   const std::string& jsonPath, std::string& error);
};

}  // namespace engine

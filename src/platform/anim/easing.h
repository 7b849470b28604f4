#pragma once

namespace engine {

// Easing curves for tweens: map linear progress t in [0, 1] to eased progress, with
// ease(e, 0) == 0 and ease(e, 1) == 1. The back and elastic curves overshoot on the way.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the tweens' default
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutElastic,
    OutBounce,
};

float ease(Ease curve, float t);

}  // namespace engine

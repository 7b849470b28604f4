/*
 * Evaluates keyed values over time: the constructor works out Smooth slopes once, and evaluate
 * finds the segment around a time and blends its two keys.
 */
#include "platform/anim/animation_curve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Key> keys, Interpolation mode)
    : keys_(std::move(keys)), mode_(mode) {
    if (mode_ != Interpolation::Smooth) return;
    const size_t n = keys_.size();
    tangents_.assign(n, glm::vec3(0));
    // End slopes stay zero, which makes the curve flat there. Values 0, 60, 90 at 0, 0.2, 0.4 give
    // the middle key 90 / 0.4 = 225 per second.
    for (size_t i = 1; i + 1 < n; ++i) {
        const float span = keys_[i + 1].time - keys_[i - 1].time;
        if (span > 0) tangents_[i] = (keys_[i + 1].value - keys_[i - 1].value) / span;
    }
}

glm::vec3 AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return glm::vec3(0);
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment [a, b] holding time: b is the first key after it.
    const auto after = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Key& k) { return t < k.time; });
    // Both end checks have returned, so b is at least 1 and a valid index, and span below is above
    // zero.
    const size_t b = size_t(after - keys_.begin());
    const size_t a = b - 1;
    const Key& ka = keys_[a];
    const Key& kb = keys_[b];
    if (mode_ == Interpolation::Step) return ka.value;
    const float span = kb.time - ka.time;
    const float u = (time - ka.time) / span;
    if (mode_ == Interpolation::Linear) return ka.value + (kb.value - ka.value) * u;
    // Cubic Hermite.
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    // Slopes are per second while u runs 0 to 1, hence the factor span.
    return h00 * ka.value + h10 * span * tangents_[a] + h01 * kb.value + h11 * span * tangents_[b];
}

}  // namespace engine

#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

// How a curve moves between two keys.
enum class Interpolation {
    Linear,  // straight line
    Step,    // holds each key's value until the next key
    Smooth,  // cubic through the keys, tangents from the neighbouring keys, flat at both ends
};

// Keys of up to three values over clip time. Before the first key the curve reads the first
// key's value, after the last the last key's.
class AnimationCurve {
  public:
    struct Key {
        float time;
        glm::vec3 value;
    };

    AnimationCurve() = default;
    // Keys must be sorted by time; keys at equal times are allowed (a jump).
    AnimationCurve(std::vector<Key> keys, Interpolation mode);

    glm::vec3 evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }
    Interpolation mode() const { return mode_; }

  private:
    std::vector<Key> keys_;
    std::vector<glm::vec3> tangents_;  // Smooth: slope at each key, per second
    Interpolation mode_ = Interpolation::Linear;
};

}  // namespace engine

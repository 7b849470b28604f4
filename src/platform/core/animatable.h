#pragma once

#include <string_view>

namespace engine {

// A component with named float channels that animation clips can drive, such as a widget's
// "anchoredPosition.x", "color.a" or "fillAmount". Clips address it by the component's
// registered type name and the channel name; transform and activation channels are handled
// by the animation system itself.
class Animatable {
  public:
    virtual ~Animatable() = default;
    // Sets one channel; false when the component has no channel of that name.
    virtual bool setAnimatedValue(std::string_view channel, float value) = 0;
};

}  // namespace engine

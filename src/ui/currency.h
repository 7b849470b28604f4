#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

// The gem counter: a screen of its own that the screen controller shows and hides, moved up
// out of the way in the shop and puffed up on the win screen by its animations.
class Currency : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;  // "ToUp", "ToDown", "ToBig", "ToSmall"
    engine::Ref<engine::Text> currency;      // the gem count

    void ToPosition(bool isUp);
    // Called by the counter's animations.
    void SetObjFalse();
    // Shows a gem count as decimal text.
    void SetAmount(int gems);
    void Play(std::string_view state);

    void readFields(engine::FieldReader& r) override;
};

#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Animator;
class Image;
}  // namespace engine

// The loading screen of the launch, with the bar the start-up sequence advances. Never shown
// again once its "Exit" animation has put it away.
class UILoading : public engine::Component {
  public:
    engine::Ref<engine::Image> bar;  // drawn filled to a fraction
    engine::Ref<engine::Animator> anim;

    void Init();
    void AddBarAmount(float value);
    void MaxAmount();
    void ObjFalse();
    // The bar's fill now, 0..1.
    float amount() const;

    void readFields(engine::FieldReader& r) override;
};

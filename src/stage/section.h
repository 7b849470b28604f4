#pragma once

#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class GlimmetObstacle;

// The root of a section template: how many catches it asks for (and balls it hands out), its
// ragdoll targets and the effect shown with it.
class Section : public engine::Component {
  public:
    enum class SpecialFX : int { NONE = 0, SNOW = 1 };

    int maxBalls = 1;
    // Absent unless the template lists them; then collected when the section is created.
    std::optional<std::vector<engine::Ref<GlimmetObstacle>>> glimmetObstacles;
    SpecialFX specialFX = SpecialFX::NONE;

    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    // First run happens when the section is first grown into view: the builder deactivates
    // a new section in the frame it is created.
    void start() override;
};

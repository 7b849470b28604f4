#pragma once

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace engine {
class Camera;
}

// Fits an orthographic camera to the screen once, at its first run: with d the difference
// between the screen's aspect ratio (height / width) and the reference's, the view's size
// and the camera's height both grow by the factor 1 + d. d is an absolute difference, so a
// screen wider than the reference widens the view as a taller one does. Later changes of
// the screen are not followed.
class CameraScaler : public engine::Component {
  public:
    // The reference screen in pixels.
    int widthDefault = 600;
    int heightDefault = 960;
    engine::Ref<engine::Camera> camera;  // the camera on the same object, taken at the first run

    // |heightDefault / widthDefault - screen.y / screen.x|.
    float AspectDifference(glm::ivec2 screen) const;

  protected:
    void start() override;
};

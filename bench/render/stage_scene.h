#pragma once

#include "platform/core/scene.h"

// A stage-sized toy scene: a snowy field whose 1024 x 1024 splat map gets a mark painted every
// frame (within the mark's square, as a ball's trail does), about 300 props
// (platforms, creatures, trees, barrels, crates, stones, gems), a sun with soft shadows, falling
// snow and a spark burst, and the rewind effect on the play-view camera (switched off unless
// asked).
namespace engine {
class Camera;
class ImageEffect;
}  // namespace engine

struct StageScene {
    int meshes = 0;
    engine::Camera* camera = nullptr;
    engine::ImageEffect* effect = nullptr;
};
StageScene buildStageScene(engine::Scene& scene, bool effectOn);

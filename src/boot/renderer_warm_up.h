#pragma once

namespace engine {
class Engine;
}

// Has the renderer draw, once and unseen, the materials listed in "Shaders/WarmUp.json" under
// the resource root and every pass of a frame, so that the frames that first draw them do not
// build their programs and driver state. Call before the first frame. A missing or malformed
// list is logged and the renderer's own passes are still warmed up.
void warmUpRenderer(engine::Engine& engine);

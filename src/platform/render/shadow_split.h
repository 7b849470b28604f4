#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Mesh;

// One renderer drawn into a shadow map, as far as its depth there is concerned.
struct ShadowCaster {
    const Mesh* mesh = nullptr;
    uint32_t version = 0;  // the mesh's, so that an edited mesh counts as moved
    size_t triangles = 0;
    glm::mat4 model{1};
    bool operator==(const ShadowCaster& o) const;
};

// Decides, frame by frame, what a shadow map needs drawn. Casters that stood still since the
// last frame are kept in a map of their own, drawn once; the shadow map is a copy of that
// with the moving casters (the ball in flight, a collapsing obstacle) drawn over it. A frame
// in which nothing moved and the map's size and view stayed draws nothing at all.
class ShadowCasterSplit {
  public:
    struct Plan {
        bool unchanged = false;      // the shadow map drawn last holds: draw nothing
        bool redrawStill = false;    // clear the kept map and draw `still` into it first
        bool fresh = false;          // the size or view changed: draw all into a cleared map
        std::vector<size_t> still;   // indices into the frame's casters (when redrawn)
        std::vector<size_t> moving;  // drawn over a copy of the kept map
    };

    // The plan for this frame's casters, into a map of `mapSize` texels with `view` as its
    // projection. The kept map is redrawn when one of its casters moved or went, at the first
    // frame that keeps a new size or view, or when enough casters that stand still are
    // outside it.
    Plan plan(std::vector<ShadowCaster> casters, int mapSize, const glm::mat4& view);

  private:
    std::vector<ShadowCaster> last_;
    int size_ = 0;
    glm::mat4 view_{0};
    std::vector<ShadowCaster> kept_;  // in the kept map, sorted by keyLess
    bool keptValid_ = false;
};

}  // namespace engine

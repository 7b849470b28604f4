#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

// What the renderer spends on a picture, from the richest tier (0) to the lightest.
struct QualityTier {
    int samples = 1;        // multisampling of the screen picture
    bool postAA = false;    // a post-process edge smoothing pass instead of multisampling
    int shadowMapSize = 0;  // texels per side
};

// Tiers the renderer can use: 0 multisamples and has a 2048 shadow map; 1 smooths edges by a
// post-process and sizes the shadow map to the screen; 2 halves that shadow map again.
constexpr int kQualityTiers = 3;
QualityTier qualityTier(int tier, glm::ivec2 screen);

// GL_RENDERER strings of rasterisers that run on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool isSoftwareRenderer(std::string_view glRenderer);

// Picks the tier from what the renderer is and from measured frame times. The start tier is
// the lightest of what the game asks (its quality level) and what the renderer affords (a
// software rasteriser starts at 1). It then steps down, one tier at a time, when too many
// recent frames ran over budget; it never steps back up, so it cannot oscillate between a
// tier too slow and one fast enough.
class QualityGovernor {
  public:
    // Frames looked at before a decision, and how many of them may run over budget.
    static constexpr int kWindow = 60;
    static constexpr int kTolerated = 6;
    // The first frames compile shaders and upload meshes: they are not counted.
    static constexpr int kWarmUp = 30;

    explicit QualityGovernor(bool softwareRenderer = false) : software_(softwareRenderer) {}

    // The tier for the coming frame, given the game's quality level.
    int tier(int askedLevel) const;
    // One rendered frame took `ms`; the budget is what the frame rate allows for it.
    void recordFrame(float ms, float budgetMs);
    int stepsDown() const { return steps_; }

  private:
    bool software_;
    int steps_ = 0;
    int seen_ = 0;
    std::vector<bool> over_;
};

}  // namespace engine

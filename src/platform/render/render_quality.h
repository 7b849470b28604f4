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
    // The shadow map kept in 16 bits and read with one depth test a pixel, unfiltered: a
    // software rasteriser's filtered comparison of 24-bit depth costs it several times more.
    bool hardShadows = false;
    // Shaders compiled with LIGHT_SHADING: cheaper lighting (one shadow tap a pixel).
    bool lightShading = false;
    float pictureScale = 1.0f;  // of the 3-D picture against the screen (the UI stays sharp)
    // Longest a segment of a round outline may look, in pixels, before the finer mesh is
    // drawn (0: always the finest); the same for shadow casters, in shadow map texels.
    float outlinePixels = 0;
    float shadowOutlineTexels = 0;
};

// Tiers the renderer can use, from the richest:
//   0  4x multisampling, a 2048 shadow map read with four filtered taps a pixel;
//   1  edges smoothed by a post-process, the shadow map sized to the screen, round meshes a
//      little coarser where they are small on screen;
//   2  as 1 with half that shadow map in 16 bits read with one unfiltered tap, lighting
//      worked out per vertex where it changes smoothly, and coarser round meshes;
//   3  as 2 with the 3-D picture drawn at three fifths of the screen's size, scaled up, and
//      round meshes coarser again.
constexpr int kQualityTiers = 4;
// The tier a software rasteriser starts at.
constexpr int kSoftwareTier = kQualityTiers - 1;
QualityTier qualityTier(int tier, glm::ivec2 screen);

// GL_RENDERER strings of rasterisers that run on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool isSoftwareRenderer(std::string_view glRenderer);

// Picks the tier from what the renderer is and from measured frame times. The start tier is
// the lightest of what the game asks (its quality level) and what the renderer affords (a
// software rasteriser starts at kSoftwareTier). It then steps down, one tier at a time, when too
// many recent frames ran over budget; it never steps back up, so it cannot oscillate between a tier
// too slow and one fast enough.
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

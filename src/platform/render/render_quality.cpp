#include "platform/render/render_quality.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

int nextPowerOfTwo(int x) {
    int p = 1;
    while (p < x) p *= 2;
    return p;
}

}  // namespace

QualityTier qualityTier(int tier, glm::ivec2 screen) {
    tier = std::clamp(tier, 0, kQualityTiers - 1);
    QualityTier q;
    if (tier == 0) {
        q.samples = 4;
        q.shadowMapSize = 2048;
        q.shadowOutlineTexels = 6;
        return q;
    }
    q.postAA = true;
    q.pictureScale = tier == 3 ? 0.6f : 1.0f;
    // About one shadow texel per pixel of the picture across its longer side: the shadow map
    // covers what the camera sees.
    const float longer = float(std::max(screen.x, screen.y)) * q.pictureScale;
    const int fitted = std::clamp(nextPowerOfTwo(int(std::lround(longer))), 512, 2048);
    q.shadowMapSize = tier == 1 ? fitted : std::max(512, fitted / 2);
    q.lightShading = tier >= 2;
    q.hardShadows = tier >= 2;
    // The lightest tier's picture is smaller still, so its segments may be longer on screen.
    q.outlinePixels = tier == 1 ? 4.0f : tier == 2 ? 6.0f : 12.0f;
    q.shadowOutlineTexels = tier == 1 ? 8.0f : 12.0f;
    return q;
}

bool isSoftwareRenderer(std::string_view glRenderer) {
    std::string r(glRenderer);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(name) != std::string::npos) return true;
    return false;
}

int QualityGovernor::tier(int askedLevel) const {
    const int start = std::max(std::clamp(askedLevel, 0, 1), software_ ? kSoftwareTier : 0);
    return std::min(kQualityTiers - 1, start + steps_);
}

void QualityGovernor::recordFrame(float ms, float budgetMs) {
    if (!(budgetMs > 0) || ++seen_ <= kWarmUp) return;
    over_.push_back(ms > budgetMs);
    if (int(over_.size()) < kWindow) return;
    const auto late = std::count(over_.begin(), over_.end(), true);
    over_.clear();
    if (late > kTolerated && steps_ < kQualityTiers - 1) ++steps_;
}

}  // namespace engine

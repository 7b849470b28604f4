#include "platform/render/shadow_split.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

// An arbitrary strict order over casters, for sorted look-ups.
bool keyLess(const ShadowCaster& a, const ShadowCaster& b) {
    if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
    if (a.version != b.version) return a.version < b.version;
    if (a.triangles != b.triangles) return a.triangles < b.triangles;
    return std::memcmp(&a.model, &b.model, sizeof(glm::mat4)) < 0;
}

bool contains(const std::vector<ShadowCaster>& sorted, const ShadowCaster& c) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), c, keyLess);
    return it != sorted.end() && *it == c;
}

// Still casters outside the kept map that make it worth redrawing: one in eight.
constexpr size_t kOutsideShare = 8;

}  // namespace

bool ShadowCaster::operator==(const ShadowCaster& o) const {
    return mesh == o.mesh && version == o.version && triangles == o.triangles && model == o.model;
}

ShadowCasterSplit::Plan ShadowCasterSplit::plan(std::vector<ShadowCaster> casters, int mapSize,
                                                const glm::mat4& view) {
    Plan p;
    const bool sameMap = mapSize == size_ && view == view_;
    if (sameMap && casters == last_) {
        p.unchanged = true;
        return p;
    }
    if (!sameMap) {
        // Every texel is stale. A kept map drawn now would last only until the view moves on
        // again (a camera in motion moves it every frame): it waits for a frame that keeps it.
        keptValid_ = false;
        kept_.clear();
        p.fresh = true;
        for (size_t i = 0; i < casters.size(); ++i) p.moving.push_back(i);
        last_ = std::move(casters);
        size_ = mapSize;
        view_ = view;
        return p;
    }
    std::vector<ShadowCaster> now = casters, before = std::move(last_);
    std::sort(now.begin(), now.end(), keyLess);
    std::sort(before.begin(), before.end(), keyLess);
    const auto kept = [&](const ShadowCaster& c) { return contains(kept_, c); };
    const bool keptHolds =
        keptValid_ && std::all_of(kept_.begin(), kept_.end(),
                                  [&](const ShadowCaster& c) { return contains(now, c); });
    size_t stillOutside = 0;
    for (const ShadowCaster& c : casters)
        if (contains(before, c) && !kept(c)) ++stillOutside;
    if (!keptHolds || stillOutside * kOutsideShare > casters.size()) {
        p.redrawStill = true;
        kept_.clear();
        for (const ShadowCaster& c : now)
            if (contains(before, c)) kept_.push_back(c);
        keptValid_ = true;
    }
    for (size_t i = 0; i < casters.size(); ++i)
        (kept(casters[i]) ? p.still : p.moving).push_back(i);
    if (!p.redrawStill) p.still.clear();
    last_ = std::move(casters);
    size_ = mapSize;
    view_ = view;
    return p;
}

}  // namespace engine

#include "autoplay/aim_search.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFirstStride = 4;

enum class Known : int8_t { Untested, Misses, Catches };

}  // namespace

std::optional<CandidateRun> widestCatchingRun(int count, const std::function<bool(int)>& catches) {
    std::vector<Known> known(size_t(std::max(count, 0)), Known::Untested);
    const auto test = [&](int i) {
        Known& k = known[size_t(i)];
        if (k == Known::Untested) k = catches(i) ? Known::Catches : Known::Misses;
        return k == Known::Catches;
    };
    std::optional<CandidateRun> best;
    for (int stride = kFirstStride;; stride /= 2) {
        for (int i = 0; i < count; i += stride) test(i);
        // Grow each catching candidate's run to its ends: every run that holds a tested
        // candidate is then known whole, with a miss or the edge on either side.
        for (int i = 0; i < count; ++i) {
            if (known[size_t(i)] != Known::Catches) continue;
            for (int j = i - 1; j >= 0 && known[size_t(j)] == Known::Untested && test(j); --j) {
            }
            for (int j = i + 1; j < count && known[size_t(j)] == Known::Untested && test(j); ++j) {
            }
        }
        best.reset();
        for (int i = 0; i < count;) {
            if (known[size_t(i)] != Known::Catches) {
                ++i;
                continue;
            }
            int end = i;
            while (end < count && known[size_t(end)] == Known::Catches) ++end;
            if (!best || end - i > best->length) best = CandidateRun{i, end - i};
            i = end;
        }
        // Runs not seen hold no candidate of this stride: they are narrower than it.
        if (stride == 1 || (best && best->length >= stride)) return best;
    }
}

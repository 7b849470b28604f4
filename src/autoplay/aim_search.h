#pragma once

#include <functional>
#include <optional>

// A run of neighbouring aiming candidates (by index) that all reach a catcher.
struct CandidateRun {
    int start = 0;
    int length = 0;

    bool operator==(const CandidateRun&) const = default;
};

// The widest run of catching candidates among 0..count-1 (the first of equally wide ones), as a
// test of every candidate would find it, while testing far fewer: catching runs are a few
// candidates wide among many that miss or hit something. Candidates at a coarse stride are
// tested first, then the neighbours of every catching one until each run found is bounded on
// both sides. A run that holds no coarse candidate is narrower than the stride; if none found
// is at least that wide, the stride halves, down to testing every candidate. `catches` is
// asked at most once per candidate.
std::optional<CandidateRun> widestCatchingRun(int count, const std::function<bool(int)>& catches);

// The autoplayer's search for the widest run of catching aims finds what testing every aim
// finds, asking each aim at most once.
#include "autoplay/aim_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Every candidate tested in order: the first of the widest runs of 'C'.
std::optional<CandidateRun> testingEvery(const std::string& pattern) {
    std::optional<CandidateRun> best;
    int runStart = -1;
    const int n = int(pattern.size());
    for (int i = 0; i <= n; ++i) {
        const bool catches = i < n && pattern[size_t(i)] == 'C';
        if (catches && runStart < 0) runStart = i;
        if (!catches && runStart >= 0) {
            if (!best || i - runStart > best->length) best = CandidateRun{runStart, i - runStart};
            runStart = -1;
        }
    }
    return best;
}

struct Search {
    std::optional<CandidateRun> run;
    int asked = 0;
};

Search search(const std::string& pattern) {
    std::vector<int> asks(pattern.size(), 0);
    Search s;
    s.run = widestCatchingRun(int(pattern.size()), [&](int i) {
        ++asks[size_t(i)];
        ++s.asked;
        return pattern[size_t(i)] == 'C';
    });
    for (size_t i = 0; i < asks.size(); ++i) EXPECT_LE(asks[i], 1) << "candidate " << i;
    return s;
}

std::string describe(const std::optional<CandidateRun>& r) {
    return r ? std::to_string(r->start) + "+" + std::to_string(r->length) : "none";
}

TEST(AimSearch, MatchesTestingEveryCandidateOnTheCasesThatTripACoarseSearch) {
    // 'C' catches; anything else misses or hits something on the way.
    const std::vector<std::string> cases = {
        "",
        "b",
        "C",
        ".........",
        "CCCCCCCCC",
        "...C.....",        // one catch between two coarse misses
        "....C....",        // one catch on a coarse candidate
        ".C...C...",        // equally wide: the first
        "..C.CC...",        // the wider comes second
        "CCC.CCC.CC",       // runs narrower than the coarse stride, the first widest
        ".CCbCCCC.",        // a gap of one inside what coarse candidates call a run
        "CCCCbCCCC.CCCCC",  // a gap on a coarse candidate
        "........CC",       // at the end
        "CC.......C",       // at the start
        ".CCC....CCC",      // two of three, both off the stride
        "b.C.b.C.b.C.CC",   // ones, then a two at the end
    };
    for (const std::string& pattern : cases) {
        SCOPED_TRACE("pattern '" + pattern + "'");
        EXPECT_EQ(describe(search(pattern).run), describe(testingEvery(pattern)));
    }
}

TEST(AimSearch, MatchesTestingEveryCandidateOnShippedFansAndAsksFewer) {
    // Decisions seen on shipped stages (81 aims across the screen): o catches off screen,
    // b hits something first, . reaches nothing.
    const std::vector<std::string> fans = {
        "..............ooooooooo...ooCCCCCCC...........bbbbbb..bbb..................ooooo.",
        "..ooooo.....oooooo.............CCCCCC..bbbb..CCCCCC...........ooooooo.....ooooo..",
        "..bbbbbbb....oooooobbbbbbbbbbbCbCCCC.......CCCCC.bbbbbbb.bbb.....ooooo....ooooo..",
        "..bbbbboo.....bbbbbbbbbbbbbbbbbbbbbb......CCbbbbbbbbbbbb..........ooooo..bbbbbbbb",
        ".bbbbbooo...ooooooo.......bbbbbbCCCC..bb.CCCCC.....................ooooo..ooooo..",
        "..........oooooo............bbbbbbbbCC..bbbbbbbbbb.....................bbbbbbb...",
        "booooo......oooooo.............CCCCbbbb.......CCCCCCCoobbbbbbbbbooobbbbb..ooooo..",
    };
    for (const std::string& fan : fans) {
        SCOPED_TRACE("fan '" + fan + "'");
        const Search s = search(fan);
        EXPECT_EQ(describe(s.run), describe(testingEvery(fan)));
        EXPECT_LT(s.asked, int(fan.size()));
    }
}

TEST(AimSearch, MatchesTestingEveryCandidateOnEveryShortFanAndOnRandomLongOnes) {
    for (unsigned bits = 0; bits < (1u << 12); ++bits) {
        std::string pattern(12, '.');
        for (int i = 0; i < 12; ++i)
            if (bits & (1u << i)) pattern[size_t(i)] = 'C';
        ASSERT_EQ(describe(search(pattern).run), describe(testingEvery(pattern)))
            << "pattern '" << pattern << "'";
    }
    std::mt19937 random(16);
    for (int round = 0; round < 2000; ++round) {
        // Catching stretches of random widths among misses, as aims across a screen give.
        std::string pattern;
        while (pattern.size() < 81) {
            const bool catches = random() % 3 == 0;
            pattern.append(1 + random() % (catches ? 6 : 12), catches ? 'C' : '.');
        }
        pattern.resize(81);
        ASSERT_EQ(describe(search(pattern).run), describe(testingEvery(pattern)))
            << "pattern '" << pattern << "'";
    }
}

}  // namespace

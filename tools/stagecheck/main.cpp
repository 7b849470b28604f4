// stagecheck: plays every shipped stage with the autoplayer, headless, and measures each
// throw as a person would meet it.
//   stagecheck [--content-dir DIR] [--min-window PX] [--verbose] [STAGE ...]
// Prints one row per stage: sections, throws, the narrowest catching window in pixels (the
// width of the run of pointer positions around the release whose path is caught, stays on
// screen and passes the swaying obstacles with room to spare, at 540 x 960), whether every
// thrown path stayed on screen, the gems the winning throws picked up out of those the
// stage holds, and the result; --verbose follows every pointer column (slower) and adds, per
// throw, every caught run and what bounds the window on either side. Exits 1 when a stage is
// not won, a window is narrower than the limit, a thrown path leaves the screen or a gem is
// left where no winning throw passes; 2 on a usage error.
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "boot/boot_options.h"
#include "boot/game_runtime.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "play/gem_script.h"
#include "stage/game_manager.h"
#include "stage/section.h"
#include "throw_survey.h"
#include "ui/ui_manager.h"

namespace {

// The obstacle glimmet that stands on the props, and a time long enough for its idle loop to
// come round.
constexpr const char* kObstacle = "Prefabs/Obstacles/Obstacle";
constexpr float kIdleSeconds = 5.0f;

struct Settings {
    std::filesystem::path contentDir = defaultContentDir();
    int minWindow = 12;
    bool verbose = false;
    std::vector<int> stages;
};

struct StageReport {
    int stage = 0;
    int sections = 0;
    int exitCode = -1;
    int gems = 0;       // gems in the stage's sections
    int collected = 0;  // gems picked up on the way to the win
    std::vector<ThrowSurvey::Throw> throws;

    bool won() const { return exitCode == 0; }
    int narrowest() const {
        int n = -1;
        for (const auto& t : throws) n = n < 0 ? t.window : std::min(n, t.window);
        return std::max(n, 0);
    }
    bool onScreen() const {
        return std::all_of(throws.begin(), throws.end(), [](const auto& t) { return t.onScreen; });
    }
    bool good(int minWindow) const {
        return won() && narrowest() >= minWindow && onScreen() && collected == gems;
    }
};

bool parseInt(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parse(int argc, char** argv, Settings& s) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--verbose") {
            s.verbose = true;
        } else if (arg == "--content-dir" && i + 1 < argc) {
            s.contentDir = argv[++i];
        } else if (arg == "--min-window" && i + 1 < argc) {
            if (!parseInt(argv[++i], s.minWindow)) return false;
        } else {
            int n = 0;
            if (!parseInt(arg, n) || n < 1) return false;
            s.stages.push_back(n);
        }
    }
    return true;
}

// Every stage number that has a stage file, in order.
std::vector<int> shippedStages(const std::filesystem::path& contentDir) {
    std::vector<int> out;
    const auto dir = contentDir / "data/Map/default";
    if (!std::filesystem::is_directory(dir)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        int n = 0;
        if (entry.path().extension() == ".txt" && parseInt(entry.path().stem().string(), n) &&
            n > 0)
            out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

StageReport play(const Settings& s, const ObstacleSway& sway, int stage) {
    StageReport report;
    report.stage = stage;
    const auto dataDir =
        std::filesystem::temp_directory_path() /
        ("glimmet-stagecheck-" + std::to_string(::getpid()) + "-" + std::to_string(stage));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    BootOptions options;
    options.headless = true;
    options.autoplay = true;
    options.playStage = stage;
    options.contentDir = s.contentDir;
    options.dataDir = dataDir;
    options.frames = 20000;
    options.logLevel = engine::LogLevel::Error;
    {
        GameRuntime runtime(options);
        if (runtime.boot()) {
            ThrowSurvey& survey =
                runtime.engine().scene().createObject("StageCheck").addComponent<ThrowSurvey>();
            survey.sway = sway;
            survey.everyColumn = s.verbose;
            // The game's own result lines would break up the table.
            std::ostringstream quiet;
            std::streambuf* out = std::cout.rdbuf(quiet.rdbuf());
            report.exitCode = runtime.run();
            std::cout.rdbuf(out);
            report.throws = survey.throws();
            if (const GameManager* gm = GameManager::existingInstance()) {
                report.sections = int(gm->sections.size());
                for (const auto& section : gm->sections)
                    if (const Section* sc = section.get())
                        report.gems +=
                            int(sc->gameObject().getComponentsInChildren<GemScript>(true).size());
            }
            // The run ends on the win screen, before the gems are claimed.
            if (const UIManager* ui = UIManager::Instance.get()) report.collected = ui->tempGems;
        }
    }
    std::filesystem::remove_all(dataDir);
    return report;
}

// How a caught column falls short of counting: "" (it counts), "off" (it leaves the
// screen) or "sway" (it passes an obstacle too closely).
const char* shortfall(const ThrowSurvey::Column& c) {
    return c.counts() ? "" : !c.onScreen ? "off" : "sway";
}

// Runs of caught columns as "a-b" (pixels), marking those that do not count and why.
std::string runs(const std::vector<ThrowSurvey::Column>& columns) {
    std::string out;
    const int n = int(columns.size());
    for (int x = 0; x < n;) {
        if (!columns[size_t(x)].caught) {
            ++x;
            continue;
        }
        const std::string why = shortfall(columns[size_t(x)]);
        int end = x;
        while (end + 1 < n && columns[size_t(end + 1)].caught &&
               shortfall(columns[size_t(end + 1)]) == why)
            ++end;
        out += ' ';
        out += std::to_string(x);
        out += '-';
        out += std::to_string(end);
        if (!why.empty()) out.append("(").append(why).append(")");
        x = end + 1;
    }
    return out.empty() ? " none" : out;
}

// What bounds the window around the release on each side: the first column outside it, and
// what its path meets (or why it does not count).
std::string edges(const ThrowSurvey::Throw& t) {
    const int n = int(t.columns.size());
    const int at = std::clamp(int(t.releaseX), 0, n - 1);
    auto describe = [&](int x) -> std::string {
        if (x < 0 || x >= n) return "the screen edge";
        const ThrowSurvey::Column& c = t.columns[size_t(x)];
        const std::string& met = c.swayedBy.empty() ? c.stoppedBy : c.swayedBy;
        if (met.empty()) return std::to_string(x) + " (nothing)";
        char where[48];
        std::snprintf(where, sizeof where, " at %.2f %.2f", double(c.where.x), double(c.where.z));
        return std::to_string(x) + (c.caught ? std::string(" ") + shortfall(c) : "") + " (" + met +
               where + ")";
    };
    int lo = at, hi = at;
    while (lo >= 0 && t.columns[size_t(lo)].counts()) --lo;
    while (hi < n && t.columns[size_t(hi)].counts()) ++hi;
    return "left " + describe(lo) + ", right " + describe(hi);
}

// The path of the release column: where each dot lies on the ground plane.
std::string releaseDots(const ThrowSurvey::Throw& t) {
    std::string out;
    for (const glm::vec3& d : t.releaseDots) {
        char xz[32];
        std::snprintf(xz, sizeof xz, " %.2f,%.2f", double(d.x), double(d.z));
        out += xz;
    }
    return out;
}

// What the path of the release column meets first.
std::string releaseMeets(const ThrowSurvey::Throw& t) {
    if (t.columns.empty()) return "nothing";
    const int at = std::clamp(int(t.releaseX), 0, int(t.columns.size()) - 1);
    const std::string& met = t.columns[size_t(at)].stoppedBy;
    return met.empty() ? "nothing" : met;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!parse(argc, argv, s)) {
        std::cerr << "usage: stagecheck [--content-dir DIR] [--min-window PX] [--verbose] "
                     "[STAGE ...]\n";
        return 2;
    }
    if (s.stages.empty()) s.stages = shippedStages(s.contentDir);
    if (s.stages.empty()) {
        std::cerr << "stagecheck: no stage files under " << s.contentDir.string() << "\n";
        return 1;
    }
    engine::setLogThreshold(engine::LogLevel::Error);
    const ObstacleSway sway = ObstacleSway::measure(s.contentDir, kObstacle, kIdleSeconds);
    if (sway.parts().empty()) {
        // Without it every window would read wider than a person meets it.
        std::cerr << "stagecheck: the sway of " << kObstacle << " cannot be measured: it does "
                  << "not load from " << s.contentDir.string() << "\n";
        return 1;
    }
    if (s.verbose)
        for (const auto& [part, far] : sway.parts())
            std::printf("sway of %s: %.3f\n", part.c_str(), double(far));
    bool allGood = true;
    std::printf("stage  sections  throws  narrowest  on screen   gems  result\n");
    for (int stage : s.stages) {
        const StageReport r = play(s, sway, stage);
        const bool good = r.good(s.minWindow);
        allGood &= good;
        const std::string gems = std::to_string(r.collected) + "/" + std::to_string(r.gems);
        std::printf("%5d  %8d  %6zu  %6d px  %9s  %5s  %s%s\n", r.stage, r.sections,
                    r.throws.size(), r.narrowest(), r.onScreen() ? "yes" : "NO", gems.c_str(),
                    r.exitCode == 0   ? "won"
                    : r.exitCode == 1 ? "lost"
                                      : "not played",
                    good ? "" : "  <- FAIL");
        if (s.verbose)
            for (const auto& t : r.throws)
                std::printf(
                    "         section %d: release x %.0f, window %d px (widest %d), caught:%s\n"
                    "           bounded by: %s\n"
                    "           release path meets: %s\n"
                    "           release path dots:%s\n",
                    t.section, double(t.releaseX), t.window, t.widest, runs(t.columns).c_str(),
                    edges(t).c_str(), releaseMeets(t).c_str(), releaseDots(t).c_str());
        std::fflush(stdout);
    }
    return allGood ? 0 : 1;
}

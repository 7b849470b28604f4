// stagecheck: plays every shipped stage with the autoplayer, headless, and measures each
// throw as a person would meet it.
//   stagecheck [--content-dir DIR] [--min-window PX] [--verbose] [STAGE ...]
// Prints one row per stage: sections, throws, the narrowest catching window in pixels (the
// width of the run of pointer positions around the release whose path is caught and stays on
// screen, at 540 x 960), whether every thrown path stayed on screen, and the result. Exits 1
// when a stage is not won, a window is narrower than the limit or a thrown path leaves the
// screen; 2 on a usage error.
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
#include "platform/core/scene.h"
#include "stage/game_manager.h"
#include "throw_survey.h"

namespace {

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

StageReport play(const Settings& s, int stage) {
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
            // The game's own result lines would break up the table.
            std::ostringstream quiet;
            std::streambuf* out = std::cout.rdbuf(quiet.rdbuf());
            report.exitCode = runtime.run();
            std::cout.rdbuf(out);
            report.throws = survey.throws();
            if (const GameManager* gm = GameManager::existingInstance())
                report.sections = int(gm->sections.size());
        }
    }
    std::filesystem::remove_all(dataDir);
    return report;
}

// Runs of caught columns as "a-b" (pixels), marking those that leave the screen.
std::string runs(const std::vector<ThrowSurvey::Column>& columns) {
    std::string out;
    const int n = int(columns.size());
    for (int x = 0; x < n;) {
        if (!columns[size_t(x)].caught) {
            ++x;
            continue;
        }
        const bool visible = columns[size_t(x)].onScreen;
        int end = x;
        while (end + 1 < n && columns[size_t(end + 1)].caught &&
               columns[size_t(end + 1)].onScreen == visible)
            ++end;
        out += " " + std::to_string(x) + "-" + std::to_string(end) + (visible ? "" : "(off)");
        x = end + 1;
    }
    return out.empty() ? " none" : out;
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
    bool allGood = true;
    std::printf("stage  sections  throws  narrowest  on screen  result\n");
    for (int stage : s.stages) {
        const StageReport r = play(s, stage);
        const bool good = r.won() && r.narrowest() >= s.minWindow && r.onScreen();
        allGood &= good;
        std::printf("%5d  %8d  %6zu  %6d px  %9s  %s%s\n", r.stage, r.sections, r.throws.size(),
                    r.narrowest(), r.onScreen() ? "yes" : "NO",
                    r.exitCode == 0   ? "won"
                    : r.exitCode == 1 ? "lost"
                                      : "not played",
                    good ? "" : "  <- FAIL");
        if (s.verbose)
            for (const auto& t : r.throws)
                std::printf(
                    "         section %d: release x %.0f, window %d px (widest %d), caught:%s\n",
                    t.section, double(t.releaseX), t.window, t.widest, runs(t.columns).c_str());
        std::fflush(stdout);
    }
    return allGood ? 0 : 1;
}

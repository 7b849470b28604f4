// soak: plays stage after stage in one process with the autoplayer, the way a player who never
// stops would, and prints the process's memory as it goes.
//
//   soak [--stages N] [--seed N] [--every N] [--data-dir DIR]
//
// Exits 0 once N stages (won or lost) have been played, 1 when the game stopped before (an
// error, or far more frames than N stages take).
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "autoplay/autoplay_pilot.h"
#include "boot/game_runtime.h"
#include "platform/core/application.h"

namespace {

// Frames one stage may take at most before the soak counts the game as stuck.
constexpr long kFramesPerStage = 6000;

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool parseCount(std::string_view text, long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

}  // namespace

int main(int argc, char** argv) {
    long stages = 1000, every = 50, seed = 1;
    std::filesystem::path dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--stages" && hasValue && parseCount(argv[i + 1], stages)) {
            ++i;
        } else if (arg == "--every" && hasValue && parseCount(argv[i + 1], every)) {
            ++i;
        } else if (arg == "--seed" && hasValue && parseCount(argv[i + 1], seed)) {
            ++i;
        } else if (arg == "--data-dir" && hasValue && *argv[i + 1]) {
            dataDir = argv[++i];
        } else {
            std::cerr << "usage: soak [--stages N] [--seed N] [--every N] [--data-dir DIR]\n";
            return 2;
        }
    }
    const bool ownDataDir = dataDir.empty();
    if (ownDataDir)
        dataDir =
            std::filesystem::temp_directory_path() / ("glimmet-soak-" + std::to_string(::getpid()));

    int code = 1;
    {
        BootOptions options;
        options.headless = true;
        options.autoplay = true;
        options.playStage = 1;
        options.seed = uint64_t(seed);
        options.dataDir = dataDir;
        options.contentDir = defaultContentDir();
        options.logLevel = engine::LogLevel::Error;
        GameRuntime runtime(options);
        if (!runtime.boot()) return 1;
        AutoplayPilot* director = runtime.engine().scene().findObjectOfType<AutoplayPilot>();
        if (!director) return 1;
        director->endAtFirstResult = false;  // the next stage after a win, the same after a loss

        long frames = 0, reported = 0;
        const long maxFrames = stages * kFramesPerStage;
        auto played = [director] { return long(director->wins() + director->losses()); };
        std::printf("stages,wins,losses,frames,rss_kb\n");
        while (played() < stages && frames < maxFrames && !engine::Application::quitRequested()) {
            runtime.engine().frame();
            ++frames;
            if (played() >= reported + every || played() == stages) {
                reported = played();
                std::printf("%ld,%d,%d,%ld,%ld\n", reported, director->wins(), director->losses(),
                            frames, residentKilobytes());
                std::fflush(stdout);
            }
        }
        if (played() >= stages)
            code = 0;
        else
            std::fprintf(stderr, "soak: stopped after %ld of %ld stages (%ld frames)\n", played(),
                         stages, frames);
    }
    if (ownDataDir) std::filesystem::remove_all(dataDir);
    return code;
}

/*
 * Gives the fuzz harnesses a quiet log, scratch folders and one shared headless game. game() takes
 * its data folder from scratchDir(), so its first call also books that folder for removal at exit.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "boot/game_runtime.h"
#include "platform/core/log.h"

namespace fuzz {

void silenceLog() {
    engine::setLogThreshold(engine::LogLevel::None);
}

std::filesystem::path scratchDir(const std::filesystem::path& base, std::string_view name) {
    // Never destroyed, so the list outlives every exit handler that reads it.
    static std::vector<std::filesystem::path>* dirs = [] {
        auto* made = new std::vector<std::filesystem::path>();
        // Registered on the first call only; the one handler walks the list as it stands at exit,
        // later folders included.
        std::atexit([] {
            std::error_code ignored;
            for (const auto& dir : *dirs) std::filesystem::remove_all(dir, ignored);
        });
        return made;
    }();
    auto dir = base / (std::string(name) + "-" + std::to_string(::getpid()));
    std::error_code ignored;
    // A crashed run keeps its folder, and a later process can get the same pid.
    std::filesystem::remove_all(dir, ignored);
    dirs->push_back(dir);
    return dir;
}

GameRuntime& game(bool mainScene) {
    // Never destroyed: the run ends in exit(), after the engine's own statics are gone.
    static GameRuntime* runtime = [mainScene] {
        BootOptions options;
        options.headless = true;
        options.startUp = false;
        options.contentDir = contentDir();
        options.dataDir = scratchDir(std::filesystem::temp_directory_path(), "glimmet-fuzz");
        options.logLevel = engine::LogLevel::None;
        auto* made = new GameRuntime(options);
        if (mainScene && !made->boot()) broken("the main scene boots", __FILE__, __LINE__);
        return made;
    }();
    return *runtime;
}

}  // namespace fuzz

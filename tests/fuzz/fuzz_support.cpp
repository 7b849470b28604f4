#include "fuzz_support.h"

#include <unistd.h>

#include <string>

#include "boot/game_runtime.h"
#include "platform/core/log.h"

namespace fuzz {

void silenceLog() {
    engine::setLogThreshold(engine::LogLevel::None);
}

GameRuntime& game(bool mainScene) {
    // Never destroyed: the run ends in exit(), after the engine's own statics are gone.
    static GameRuntime* runtime = [mainScene] {
        BootOptions options;
        options.headless = true;
        options.startUp = false;
        options.contentDir = contentDir();
        options.dataDir =
            std::filesystem::temp_directory_path() / ("glimmet-fuzz-" + std::to_string(::getpid()));
        options.logLevel = engine::LogLevel::None;
        auto* made = new GameRuntime(options);
        if (mainScene && !made->boot()) broken("the main scene boots", __FILE__, __LINE__);
        return made;
    }();
    return *runtime;
}

}  // namespace fuzz

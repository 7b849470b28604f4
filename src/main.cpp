#include <iostream>

#include "boot/boot_options.h"
#include "boot/game_runtime.h"
#include "platform/core/process_memory.h"

// Exit codes: 0 done, 1 the game could not start or a run's result (see --help), 2 the command
// line cannot be run (bad option, no display for a window).
int main(int argc, char** argv) {
    // Before any thread starts: two arenas serve the main thread and the others.
    engine::limitHeapArenas(2);
    BootOptions options;
    std::string error;
    if (!parseBootOptions(argc, argv, options, error)) {
        std::cerr << "glimmet: " << error << "\n\n" << bootUsage();
        return 2;
    }
    if (options.help) {
        std::cout << bootUsage();
        return 0;
    }
    if (options.version) {
        std::cout << versionText();
        return 0;
    }
    if (options.showReminder > 0) return showReminder(options);
    GameRuntime runtime(options);
    if (!runtime.boot()) {
        const std::string& why =
            runtime.windowError().empty() ? runtime.usageError() : runtime.windowError();
        if (why.empty()) return 1;
        std::cerr << "glimmet: " << why << "\n";
        return 2;
    }
    return runtime.run();
}

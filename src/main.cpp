#include <iostream>

#include "boot/boot_options.h"
#include "boot/game_runtime.h"

int main(int argc, char** argv) {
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
    if (options.showReminder > 0) return showReminder(options);
    GameRuntime runtime(options);
    if (!runtime.boot()) {
        if (runtime.usageError().empty()) return 1;
        std::cerr << "glimmet: " << runtime.usageError() << "\n";
        return 2;
    }
    return runtime.run();
}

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
    GameRuntime runtime(options);
    if (!runtime.boot()) return 1;
    return runtime.run();
}

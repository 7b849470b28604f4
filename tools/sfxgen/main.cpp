// sfxgen OUTDIR: renders the game's sound effects and writes them as OUTDIR/<name>.wav.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "effects.h"
#include "wav.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    // This overload reports failure through the error code instead of throwing, and a directory
    // that already exists counts as success.
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", outDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    for (const sfxgen::Effect& effect : sfxgen::allEffects()) {
        const sfxgen::Signal s = sfxgen::renderFinished(effect);
        const std::filesystem::path path = outDir / (std::string(effect.name) + ".wav");
        // The first failed write ends the run; files already written for earlier effects stay on
        // disk.
        if (!sfxgen::writeWav(path, s)) {
            std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
            return 1;
        }
        // %s needs a terminated string, which a string_view does not promise, hence the copy.
        std::printf("%-16s %.3f s\n", std::string(effect.name).c_str(),
                    static_cast<double>(sfxgen::durationOf(s)));
    }
    return 0;
}

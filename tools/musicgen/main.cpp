// musicgen OUTDIR: renders the game's music loops and writes them as OUTDIR/<name>.ogg.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ogg.h"
#include "song.h"

// Returns 2 for wrong usage and 1 at the first song that cannot be written; songs written before
// it stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    for (const musicgen::Song& song : musicgen::allSongs()) {
        const sfxgen::Signal s = song.render();
        const std::filesystem::path path = outDir / (std::string(song.name) + ".ogg");
        // The quality is near the small end of the encoder's range of -0.1 to 1.0.
        if (!musicgen::writeOgg(path, s, 0.1f)) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
            return 1;
        }
        // The name is copied into a string because %s needs a terminating zero, which a
        // string_view does not promise.
        std::printf("%-16s %.2f s, %ju bytes\n", std::string(song.name).c_str(),
                    double(sfxgen::durationOf(s)),
                    std::uintmax_t(std::filesystem::file_size(path)));
    }
    return 0;
}

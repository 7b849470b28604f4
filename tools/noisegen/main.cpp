// noisegen OUTDIR: paints the rewind effect's tape noise and writes it as OUTDIR/TVnoise.png.
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tv_noise.h"

// Returns 2 for wrong usage and 1 when the folder or the picture cannot be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code error;
    // With the error code a failure is reported below instead of thrown; a folder that already
    // exists is no error.
    std::filesystem::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "noisegen: cannot create %s: %s\n", outDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    const noisegen::Image image = noisegen::tvNoise();
    const std::filesystem::path path = outDir / "TVnoise.png";
    // Four channels of one byte each, rows packed without padding, so the stride is width * 4:
    // 1024 bytes for 256 pixels. A result of zero means failure.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        std::fprintf(stderr, "noisegen: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("TVnoise %d x %d\n", image.width, image.height);
    return 0;
}

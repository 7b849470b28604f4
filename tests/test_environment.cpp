// Linked into every test program: tests run without a display or a sound card, so SDL gets
// its offscreen (EGL) video driver and dummy audio driver unless the caller chose others.
#include <cstdlib>

namespace {

const bool kEnvironment = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace

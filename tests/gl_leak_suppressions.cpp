// Linked into the test programs that draw with GL.
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

namespace {

// Mesa's software rasteriser renders on worker threads that are still being torn down when
// the leak checker stops the process at exit, which can crash the checker itself. The tests'
// pictures are small: one rendering thread does.
const bool kSingleThreadedRasteriser = [] {
    setenv("LP_NUM_THREADS", "0", 0);
    return true;
}();

}  // namespace

// The GL driver (Mesa, EGL) keeps allocations for the life of the process that the leak
// checker would report at exit; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libEGL_mesa\nleak:libGLX\nleak:libGLX_mesa\nleak:libgallium\n"
           "leak:_dri.so\nleak:libLLVM\nleak:libglapi\nleak:libdbus\nleak:libX11\n";
}

// Keeps the GL driver's libraries mapped until exit, so that the leak checker can name them
// (a library unloaded before the check leaves its allocations nameless).
void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libEGL_mesa") ||
                         std::strstr(name, "libgallium") || std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

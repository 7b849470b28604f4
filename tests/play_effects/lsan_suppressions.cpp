// The GL driver (Mesa, EGL) keeps allocations for the life of the process that the leak
// checker would report at exit; they are not the game's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libEGL_mesa\nleak:libGLX\nleak:libgallium\nleak:swrast_dri\n"
           "leak:libLLVM\nleak:libglapi\nleak:libdbus\nleak:libfontconfig\n";
}

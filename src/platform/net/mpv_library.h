#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

#include <string>

namespace engine {

// libmpv's entry points, resolved when the first video plays rather than when the program
// starts: libmpv brings its whole decoder stack (FFmpeg and some hundred libraries, about
// 45 MB resident), which a run that shows no video never needs. Thread-safe.
struct MpvLibrary {
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminateDestroy;
    decltype(&mpv_set_option_string) setOptionString;
    decltype(&mpv_set_property_string) setPropertyString;
    decltype(&mpv_command) command;
    decltype(&mpv_wait_event) waitEvent;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&mpv_error_string) errorString;
    decltype(&mpv_render_context_create) renderContextCreate;
    decltype(&mpv_render_context_free) renderContextFree;
    decltype(&mpv_render_context_render) renderContextRender;
    decltype(&mpv_render_context_update) renderContextUpdate;
    decltype(&mpv_render_context_set_update_callback) renderContextSetUpdateCallback;

    // The loaded library (loaded on the first call, kept for the run), or null with the
    // reason when it is not installed or lacks an entry point.
    static const MpvLibrary* get(std::string& error);
};

}  // namespace engine

#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <string>

namespace engine {

// libmpv's entry points, taken from the library when the first video plays. libmpv brings in
// some two hundred other libraries (the whole of FFmpeg, audio and video output back-ends);
// linking them into the program would make every start, headless runs included, map and
// relocate them all for a video most runs never play.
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
};

// The library of the client API this program was built against, loaded once; null when it
// cannot be loaded or lacks an entry point, with the reason in `error`.
const MpvLibrary* mpvLibrary(std::string& error);

}  // namespace engine

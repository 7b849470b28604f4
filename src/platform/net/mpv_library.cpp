/*
 * Loads libmpv at run time and fills a table of function pointers, so video code can call mpv
 * without linking to it. The first mpvLibrary call runs load inside a function-local static; later
 * calls, from whichever thread, get the same table or the same error text.
 */
#include "platform/net/mpv_library.h"

#include "platform/core/shared_library.h"

namespace engine {
namespace {

struct Loaded {
    MpvLibrary api{};
    bool ok = false;
    std::string error;
};

// The client API version holds its major number above the low 16 bits: 0x20003 shifted right by 16
// gives 2, hence libmpv.so.2.
Loaded load() {
    Loaded l;
    // The library's major version follows its client API's (libmpv.so.2 serves API 2.x).
    SharedLibrary lib("libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16), "libmpv");
    MpvLibrary& a = l.api;
    // The chain stops at the first lookup that fails; mpvLibrary then returns null rather than a
    // half-filled table.
    l.ok = lib.take("mpv_create", a.create) && lib.take("mpv_initialize", a.initialize) &&
           lib.take("mpv_terminate_destroy", a.terminateDestroy) &&
           lib.take("mpv_set_option_string", a.setOptionString) &&
           lib.take("mpv_set_property_string", a.setPropertyString) &&
           lib.take("mpv_command", a.command) && lib.take("mpv_wait_event", a.waitEvent) &&
           lib.take("mpv_set_wakeup_callback", a.setWakeupCallback) &&
           lib.take("mpv_error_string", a.errorString) &&
           lib.take("mpv_render_context_create", a.renderContextCreate) &&
           lib.take("mpv_render_context_free", a.renderContextFree) &&
           lib.take("mpv_render_context_render", a.renderContextRender) &&
           lib.take("mpv_render_context_update", a.renderContextUpdate) &&
           lib.take("mpv_render_context_set_update_callback", a.renderContextSetUpdateCallback);
    l.error = lib.error();
    // Kept loaded for the rest of the process: mpv's threads may outlive a player.
    return l;
}

}  // namespace

const MpvLibrary* mpvLibrary(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine

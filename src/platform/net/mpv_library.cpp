#include "platform/net/mpv_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

struct Loaded {
    MpvLibrary api{};
    bool ok = false;
    std::string error;
};

template <typename Fn>
bool take(void* handle, const char* name, Fn& out, std::string& error) {
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (!out) error = std::string("libmpv has no ") + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    // The library's major version follows its client API's (libmpv.so.2 serves API 2.x).
    const std::string file = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        l.error = "cannot load " + file + (why ? std::string(": ") + why : std::string());
        return l;
    }
    MpvLibrary& a = l.api;
    std::string& e = l.error;
    l.ok =
        take(handle, "mpv_create", a.create, e) &&
        take(handle, "mpv_initialize", a.initialize, e) &&
        take(handle, "mpv_terminate_destroy", a.terminateDestroy, e) &&
        take(handle, "mpv_set_option_string", a.setOptionString, e) &&
        take(handle, "mpv_set_property_string", a.setPropertyString, e) &&
        take(handle, "mpv_command", a.command, e) &&
        take(handle, "mpv_wait_event", a.waitEvent, e) &&
        take(handle, "mpv_set_wakeup_callback", a.setWakeupCallback, e) &&
        take(handle, "mpv_error_string", a.errorString, e) &&
        take(handle, "mpv_render_context_create", a.renderContextCreate, e) &&
        take(handle, "mpv_render_context_free", a.renderContextFree, e) &&
        take(handle, "mpv_render_context_render", a.renderContextRender, e) &&
        take(handle, "mpv_render_context_update", a.renderContextUpdate, e) &&
        take(handle, "mpv_render_context_set_update_callback", a.renderContextSetUpdateCallback, e);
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

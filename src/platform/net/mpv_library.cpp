#include "platform/net/mpv_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

struct Loaded {
    MpvLibrary library{};
    std::string error;
    bool ok = false;
};

template <class F>
bool resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) error = std::string("libmpv has no ") + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    // The run-time library of the major version the headers describe; the unversioned
    // name only where a development install provides it.
    void* handle = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = dlopen("libmpv.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.error = std::string("libmpv is not installed: ") + (why ? why : "not found");
        return l;
    }
    MpvLibrary& m = l.library;
    std::string& e = l.error;
    l.ok = resolve(handle, "mpv_create", m.create, e) &&
           resolve(handle, "mpv_initialize", m.initialize, e) &&
           resolve(handle, "mpv_terminate_destroy", m.terminateDestroy, e) &&
           resolve(handle, "mpv_set_option_string", m.setOptionString, e) &&
           resolve(handle, "mpv_set_property_string", m.setPropertyString, e) &&
           resolve(handle, "mpv_command", m.command, e) &&
           resolve(handle, "mpv_wait_event", m.waitEvent, e) &&
           resolve(handle, "mpv_set_wakeup_callback", m.setWakeupCallback, e) &&
           resolve(handle, "mpv_error_string", m.errorString, e) &&
           resolve(handle, "mpv_render_context_create", m.renderContextCreate, e) &&
           resolve(handle, "mpv_render_context_free", m.renderContextFree, e) &&
           resolve(handle, "mpv_render_context_render", m.renderContextRender, e) &&
           resolve(handle, "mpv_render_context_update", m.renderContextUpdate, e) &&
           resolve(handle, "mpv_render_context_set_update_callback",
                   m.renderContextSetUpdateCallback, e);
    // The library stays loaded for the run (mpv's threads may outlive a player).
    return l;
}

}  // namespace

const MpvLibrary* MpvLibrary::get(std::string& error) {
    static const Loaded loaded = load();
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace engine

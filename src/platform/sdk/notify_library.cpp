#include "platform/sdk/notify_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

struct LoadedNotify {
    NotifyLibrary api{};
    bool ok = false;
    std::string error;
};

template <typename Fn>
bool takeNotify(void* handle, const char* name, Fn& out, std::string& error) {
    // The GLib calls come from libnotify's own dependencies, which dlsym searches too.
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (!out) error = std::string("libnotify has no ") + name;
    return out != nullptr;
}

LoadedNotify loadNotify() {
    LoadedNotify l;
    const char* file = "libnotify.so.4";
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        l.error = std::string("cannot load ") + file + (why ? std::string(": ") + why : "");
        return l;
    }
    NotifyLibrary& a = l.api;
    std::string& e = l.error;
    l.ok = takeNotify(handle, "notify_init", a.init, e) &&
           takeNotify(handle, "notify_notification_new", a.notificationNew, e) &&
           takeNotify(handle, "notify_notification_set_app_name", a.setAppName, e) &&
           takeNotify(handle, "notify_notification_set_urgency", a.setUrgency, e) &&
           takeNotify(handle, "notify_notification_show", a.show, e) &&
           takeNotify(handle, "notify_notification_close", a.close, e) &&
           takeNotify(handle, "g_object_get", a.objectGet, e) &&
           takeNotify(handle, "g_object_set", a.objectSet, e) &&
           takeNotify(handle, "g_object_unref", a.objectUnref, e) &&
           takeNotify(handle, "g_error_free", a.errorFree, e);
    // Kept loaded for the rest of the process: GLib's types cannot be unloaded.
    return l;
}

}  // namespace

const NotifyLibrary* notifyLibrary(std::string& error) {
    static const LoadedNotify loaded = loadNotify();
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine

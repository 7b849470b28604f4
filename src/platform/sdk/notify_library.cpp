#include "platform/sdk/notify_library.h"

#include "platform/core/shared_library.h"

namespace engine {
namespace {

struct LoadedNotify {
    NotifyLibrary api{};
    bool ok = false;
    std::string error;
};

LoadedNotify loadNotify() {
    LoadedNotify l;
    SharedLibrary lib("libnotify.so.4", "libnotify");
    NotifyLibrary& a = l.api;
    // The GLib calls come from libnotify's own dependencies, which the lookup searches too.
    l.ok = lib.take("notify_init", a.init) &&
           lib.take("notify_notification_new", a.notificationNew) &&
           lib.take("notify_notification_set_app_name", a.setAppName) &&
           lib.take("notify_notification_set_urgency", a.setUrgency) &&
           lib.take("notify_notification_show", a.show) &&
           lib.take("notify_notification_close", a.close) &&
           lib.take("g_object_get", a.objectGet) && lib.take("g_object_set", a.objectSet) &&
           lib.take("g_object_unref", a.objectUnref) && lib.take("g_error_free", a.errorFree);
    l.error = lib.error();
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

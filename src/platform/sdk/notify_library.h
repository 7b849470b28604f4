#pragma once

#include <libnotify/notify.h>

#include <string>

namespace engine {

// libnotify's entry points (and the GLib object calls its notifications need), taken from the
// library when the first desktop notification is shown or withdrawn. libnotify brings in GLib,
// GIO and GdkPixbuf with their own dependencies, 2 MB once mapped; most runs show nothing.
struct NotifyLibrary {
    decltype(&notify_init) init;
    decltype(&notify_notification_new) notificationNew;
    decltype(&notify_notification_set_app_name) setAppName;
    decltype(&notify_notification_set_urgency) setUrgency;
    decltype(&notify_notification_show) show;
    decltype(&notify_notification_close) close;
    decltype(&g_object_get) objectGet;
    decltype(&g_object_set) objectSet;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_error_free) errorFree;
};

// The library, loaded once; null when it cannot be loaded or lacks an entry point, with the
// reason in `error`.
const NotifyLibrary* notifyLibrary(std::string& error);

}  // namespace engine

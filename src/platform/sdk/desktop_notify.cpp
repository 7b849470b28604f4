#include "platform/sdk/desktop_notify.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/core/log.h"

namespace engine {
namespace {

struct NotifyState {
    std::mutex mutex;
    bool shown = true;
    bool initialised = false;
    bool toldNoBus = false;
    std::vector<DesktopNotification> kept;
    uint32_t nextKeptId = 1;
};

NotifyState& notifyState() {
    static NotifyState s;
    return s;
}

// A session bus to talk to; never autolaunches one.
bool sessionBusPresent() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Caller holds the lock.
bool ready(NotifyState& s) {
    if (s.initialised) return true;
    if (!sessionBusPresent()) {
        if (!s.toldNoBus) logInfo("no desktop session bus: notifications are not shown");
        s.toldNoBus = true;
        return false;
    }
    s.initialised = notify_init("Glimmet");
    return s.initialised;
}

}  // namespace

uint32_t showDesktopNotification(const std::string& title, const std::string& body, bool urgent) {
    NotifyState& s = notifyState();
    std::lock_guard lock(s.mutex);
    if (!s.shown) {
        s.kept.push_back({title, body, urgent, s.nextKeptId, false});
        return s.nextKeptId++;
    }
    if (!ready(s)) return 0;
    NotifyNotification* n =
        notify_notification_new(title.c_str(), body.c_str(), "dialog-information");
    notify_notification_set_app_name(n, "Glimmet");
    notify_notification_set_urgency(n, urgent ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    uint32_t id = 0;
    if (notify_notification_show(n, &error)) {
        gint value = 0;
        g_object_get(n, "id", &value, nullptr);
        id = uint32_t(value);
    } else {
        logInfo(std::string("desktop notification not shown: ") +
                (error ? error->message : "unknown reason"));
    }
    if (error) g_error_free(error);
    g_object_unref(n);
    return id;
}

bool closeDesktopNotification(uint32_t id) {
    NotifyState& s = notifyState();
    std::lock_guard lock(s.mutex);
    if (id == 0) return false;
    if (!s.shown) {
        for (DesktopNotification& k : s.kept)
            if (k.id == id) k.withdrawn = true;
        return false;
    }
    if (!ready(s)) return false;
    NotifyNotification* n = notify_notification_new("", "", nullptr);
    g_object_set(n, "id", gint(id), nullptr);
    GError* error = nullptr;
    const bool ok = notify_notification_close(n, &error);
    if (error) g_error_free(error);
    g_object_unref(n);
    return ok;
}

void setDesktopNotificationsShown(bool shown) {
    std::lock_guard lock(notifyState().mutex);
    notifyState().shown = shown;
}

std::vector<DesktopNotification> keptDesktopNotifications() {
    std::lock_guard lock(notifyState().mutex);
    return notifyState().kept;
}

void clearKeptDesktopNotifications() {
    std::lock_guard lock(notifyState().mutex);
    notifyState().kept.clear();
}

}  // namespace engine

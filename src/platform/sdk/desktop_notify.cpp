/*
 * Shows and withdraws desktop notifications through libnotify, or records them in a list while
 * display is off. All state sits in one NotifyState, whose mutex each public function holds.
 * Showing and closing both go through ready(), which looks for a session bus and initialises the
 * library before its first use.
 */
#include "platform/sdk/desktop_notify.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/core/log.h"
#include "platform/sdk/notify_library.h"

namespace engine {
namespace {

struct NotifyState {
    std::mutex mutex;
    bool shown = true;
    const NotifyLibrary* lib = nullptr;  // set once initialised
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
    // With an error code exists() does not throw; a path that cannot be checked counts as no bus.
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// The library once it is initialised, else null. Caller holds the lock.
const NotifyLibrary* ready(NotifyState& s) {
    // Only success is remembered. After a failure the next call tries again, so a bus that appears
    // later is picked up.
    if (s.lib) return s.lib;
    if (!sessionBusPresent()) {
        if (!s.toldNoBus) logInfo("no desktop session bus: notifications are not shown");
        s.toldNoBus = true;
        return nullptr;
    }
    std::string error;
    const NotifyLibrary* lib = notifyLibrary(error);
    if (!lib) {
        logError("desktop notifications are not shown: " + error);
        return nullptr;
    }
    if (lib->init("Glimmet")) s.lib = lib;
    return s.lib;
}

}  // namespace

uint32_t showDesktopNotification(const std::string& title, const std::string& body, bool urgent) {
    NotifyState& s = notifyState();
    std::lock_guard lock(s.mutex);
    if (!s.shown) {
        // Recorded ids start at 1 because 0 means not shown. Clearing the list leaves the counter
        // alone, so an id is not given out twice.
        s.kept.push_back({title, body, urgent, s.nextKeptId, false});
        return s.nextKeptId++;
    }
    const NotifyLibrary* lib = ready(s);
    if (!lib) return 0;
    NotifyNotification* n = lib->notificationNew(title.c_str(), body.c_str(), "dialog-information");
    lib->setAppName(n, "Glimmet");
    lib->setUrgency(n, urgent ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    uint32_t id = 0;
    if (lib->show(n, &error)) {
        gint value = 0;
        // Read after show(), since the server assigns the id then. The null ends the variable
        // argument list.
        lib->objectGet(n, "id", &value, nullptr);
        id = uint32_t(value);
    } else {
        logInfo(std::string("desktop notification not shown: ") +
                (error ? error->message : "unknown reason"));
    }
    if (error) lib->errorFree(error);
    // Drops the reference that notificationNew() gave; the notification on the desktop stays.
    lib->objectUnref(n);
    return id;
}

bool closeDesktopNotification(uint32_t id) {
    NotifyState& s = notifyState();
    std::lock_guard lock(s.mutex);
    if (id == 0) return false;
    if (!s.shown) {
        for (DesktopNotification& k : s.kept)
            if (k.id == id) k.withdrawn = true;
        // False even when an entry was marked, as nothing on the desktop was closed.
        return false;
    }
    const NotifyLibrary* lib = ready(s);
    if (!lib) return false;
    NotifyNotification* n = lib->notificationNew("", "", nullptr);
    // A fresh object given the old id stands in for the notification, so no object from the time
    // of showing is needed and another process can withdraw it.
    lib->objectSet(n, "id", gint(id), nullptr);
    GError* error = nullptr;
    const bool ok = lib->close(n, &error);
    if (error) lib->errorFree(error);
    lib->objectUnref(n);
    return ok;
}

void setDesktopNotificationsShown(bool shown) {
    std::lock_guard lock(notifyState().mutex);
    notifyState().shown = shown;
}

std::vector<DesktopNotification> keptDesktopNotifications() {
    std::lock_guard lock(notifyState().mutex);
    // Returns a copy made under the lock, so the caller can read it while others add entries.
    return notifyState().kept;
}

void clearKeptDesktopNotifications() {
    std::lock_guard lock(notifyState().mutex);
    notifyState().kept.clear();
}

}  // namespace engine

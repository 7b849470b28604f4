#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Freedesktop notifications through libnotify, on the user's session bus. Without a session
// bus (or while display is switched off: headless runs and tests) nothing reaches the
// desktop, and the notifications are kept in a list instead. Any thread.
struct DesktopNotification {
    std::string title;
    std::string body;
    bool urgent = false;
    uint32_t id = 0;         // as showDesktopNotification returned it
    bool withdrawn = false;  // closeDesktopNotification was called for it
};

// The notification server's id of the shown notification, or 0 when none was shown.
uint32_t showDesktopNotification(const std::string& title, const std::string& body,
                                 bool urgent = false);
// Withdraws a notification shown before (also by another process of the game).
bool closeDesktopNotification(uint32_t id);
// On (the default) or off; off records instead of showing.
void setDesktopNotificationsShown(bool shown);
// What was asked to show while display was off, oldest first, with its withdrawal.
std::vector<DesktopNotification> keptDesktopNotifications();
void clearKeptDesktopNotifications();

}  // namespace engine

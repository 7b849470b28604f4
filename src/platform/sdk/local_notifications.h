#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The device's local notification service, shaped like a phone's: channels, notifications
// sent with a fire time, and cancelling everything scheduled or on display.
//
// The desktop binding keeps every reminder in reminders.json in the data directory (the
// source of truth). Where the user's service manager runs, each one is also handed to a
// timer of it (a transient systemd timer that starts the game's own program in its
// notification mode, which shows the reminder even while the game is closed); where none
// runs, what has fallen due is shown at the next start (showDue). Shown reminders are
// remembered by their desktop id, so cancelling on-display ones withdraws them from the
// desktop. Main thread.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // 4 and above: high (shown as urgent)
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::chrono::system_clock::time_point fireTime;
};

struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
    std::string timerUnit;  // the service manager's timer, empty without one
};

// Hands reminders to something that fires them while the game is closed.
class NotificationScheduler {
  public:
    virtual ~NotificationScheduler() = default;
    // Arranges for `notification` to be shown at its fire time; the timer's name, or empty
    // when it could not be arranged.
    virtual std::string schedule(const ScheduledNotification& notification) = 0;
    virtual void cancel(const std::string& timerUnit) = 0;
};

class LocalNotifications {
  public:
    static void registerChannel(const NotificationChannel& channel);
    // Schedules the notification on a registered channel (an unknown channel is registered
    // with default settings); its id.
    static int sendNotification(const LocalNotification& notification, const std::string& channel);
    static void cancelAllScheduled();
    static void cancelAllDisplayed();
    // What is scheduled now, oldest first.
    static std::vector<ScheduledNotification> scheduled();
    static std::vector<NotificationChannel> channels();

    // Shows every scheduled reminder whose fire time has passed and forgets it (start-up,
    // where no service manager fired it); how many were shown.
    static int showDue();
    // Shows the scheduled reminder `id` now (the service manager's timer runs the game's
    // program for this); false when there is no such reminder.
    static bool showNow(int id);

    // The scheduler of this run (null: none; reminders wait for showDue).
    static void setScheduler(std::unique_ptr<NotificationScheduler> scheduler);
};

// True when the user's service manager (systemd --user) answers on this machine.
bool userServiceManagerRuns();

// The service manager's timers: `systemd-run --user --on-active=<seconds>s` starting
// `program --show-reminder ID --data-dir DIR`, cancelled with `systemctl --user stop`. The
// programs are started directly with argument lists. The two program names can be changed
// for tests.
struct SystemdSchedulerConfig {
    std::string program;  // the game's own program (absolute path)
    std::string dataDir;
    std::string systemdRun = "systemd-run";
    std::string systemctl = "systemctl";
};
std::unique_ptr<NotificationScheduler> makeSystemdScheduler(SystemdSchedulerConfig config);
// The argument list of the timer for one reminder, as systemd-run gets it (without
// systemd-run itself).
std::vector<std::string> systemdTimerArguments(const SystemdSchedulerConfig& config,
                                               const ScheduledNotification& notification,
                                               const std::string& unit, std::chrono::seconds delay);

}  // namespace engine

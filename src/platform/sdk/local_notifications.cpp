/*
 * Keeps reminders, channels and the ids on display in a JSON file, and can have a scheduler start
 * a helper when a reminder is due. Calls that change something load the document, edit it and save
 * it whole; nothing is cached between calls. A reminder stays in "scheduled" until showDue() or
 * showNow() displays it or cancelAllScheduled() drops it. Ids displayed by showNow() go to
 * "shown", for cancelAllDisplayed() to withdraw. The mutex guards the scheduler slot.
 */
#include "platform/sdk/local_notifications.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/child_process.h"
#include "platform/sdk/desktop_notify.h"
#include "platform/sdk/service_files.h"

namespace engine {
namespace {

constexpr const char* kFile = "reminders.json";

using Clock = std::chrono::system_clock;

std::mutex& schedulerMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<NotificationScheduler>& schedulerSlot() {
    static std::unique_ptr<NotificationScheduler> s;
    return s;
}

// Guarantees that "scheduled" and "shown" are arrays and "channels" is an object, replacing
// whatever is missing or of another type. Callers rely on this to index them unchecked, even on a
// const document, where a missing key is not allowed.
nlohmann::json load() {
    nlohmann::json doc = ServiceFiles::read(kFile);
    if (!doc.is_object()) doc = nlohmann::json::object();
    for (const char* list : {"scheduled", "shown"})
        if (!doc.contains(list) || !doc[list].is_array()) doc[list] = nlohmann::json::array();
    if (!doc.contains("channels") || !doc["channels"].is_object())
        doc["channels"] = nlohmann::json::object();
    return doc;
}

void save(const nlohmann::json& doc) {
    ServiceFiles::write(kFile, doc);
}

int64_t toSeconds(Clock::time_point t) {
    // Drops the fraction: a reminder for 12.9 s is stored as 12.
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

ScheduledNotification fromJson(const nlohmann::json& j) {
    ScheduledNotification s;
    s.id = j.value("id", 0);
    s.channel = j.value("channel", std::string());
    s.notification.title = j.value("title", std::string());
    s.notification.text = j.value("text", std::string());
    s.notification.fireTime =
        Clock::time_point(std::chrono::seconds(j.value("fire_time", int64_t(0))));
    s.timerUnit = j.value("timer", std::string());
    return s;
}

bool urgentOn(const nlohmann::json& doc, const std::string& channel) {
    const auto& c = doc["channels"];
    // An unknown channel is not urgent. Importance 3, the default, gives false and 4 gives true.
    return c.contains(channel) && c[channel].is_object() && c[channel].value("importance", 3) >= 4;
}

// Shows one stored reminder and takes it off the scheduled list. A remembered one is
// withdrawn from the desktop when the game next cancels what is on display.
void display(nlohmann::json& doc, size_t index, bool remember) {
    // A copy, because the erase on the next line would invalidate a reference.
    const nlohmann::json entry = doc["scheduled"][index];
    doc["scheduled"].erase(index);
    const ScheduledNotification s = fromJson(entry);
    const uint32_t id = showDesktopNotification(s.notification.title, s.notification.text,
                                                urgentOn(doc, s.channel));
    // The entry has left the list whether or not the desktop took it; an id of 0 means there is
    // nothing to withdraw later.
    if (id != 0 && remember) doc["shown"].push_back(id);
}

}  // namespace

void LocalNotifications::registerChannel(const NotificationChannel& channel) {
    nlohmann::json doc = load();
    // Registering the same id again replaces the whole entry.
    doc["channels"][channel.id] = {{"name", channel.name},
                                   {"description", channel.description},
                                   {"importance", channel.importance}};
    save(doc);
}

std::vector<NotificationChannel> LocalNotifications::channels() {
    std::vector<NotificationChannel> out;
    const nlohmann::json doc = load();
    for (const auto& [id, c] : doc["channels"].items()) {
        if (!c.is_object()) continue;
        out.push_back({id, c.value("name", std::string()), c.value("description", std::string()),
                       c.value("importance", 3)});
    }
    return out;
}

int LocalNotifications::sendNotification(const LocalNotification& n, const std::string& channel) {
    nlohmann::json doc = load();
    // A channel nobody registered is created under its own id with importance 3, so its reminders
    // are not urgent. A registered one is left as it is.
    if (!doc["channels"].contains(channel))
        doc["channels"][channel] = {{"name", channel}, {"description", ""}, {"importance", 3}};
    // The counter lives in the file, so ids continue across runs: 1 for a new file, then 2, also
    // after reminders were cancelled.
    const int id = doc.value("next_id", 1);
    doc["next_id"] = id + 1;
    ScheduledNotification s{id, channel, n, ""};
    {
        std::lock_guard lock(schedulerMutex());
        if (NotificationScheduler* scheduler = schedulerSlot().get()) {
            // The timer's helper reads the reminder from the file: write it first.
            nlohmann::json pending = doc;
            // Added to a copy, because the timer name is known only after schedule(). The final
            // entry goes into doc once, below, and the second save replaces this one.
            pending["scheduled"].push_back({{"id", id},
                                            {"channel", channel},
                                            {"title", n.title},
                                            {"text", n.text},
                                            {"fire_time", toSeconds(n.fireTime)}});
            save(pending);
            s.timerUnit = scheduler->schedule(s);
        }
    }
    // An empty timer name means that there is no scheduler or that it could not start one; the
    // reminder then waits in the file for showDue().
    doc["scheduled"].push_back({{"id", id},
                                {"channel", channel},
                                {"title", n.title},
                                {"text", n.text},
                                {"fire_time", toSeconds(n.fireTime)},
                                {"timer", s.timerUnit}});
    save(doc);
    return id;
}

void LocalNotifications::cancelAllScheduled() {
    nlohmann::json doc = load();
    if (doc["scheduled"].empty()) return;
    {
        std::lock_guard lock(schedulerMutex());
        for (const auto& entry : doc["scheduled"]) {
            const std::string unit = entry.value("timer", std::string());
            // The list is emptied below even when no scheduler is installed to stop the timers.
            if (!unit.empty() && schedulerSlot()) schedulerSlot()->cancel(unit);
        }
    }
    doc["scheduled"] = nlohmann::json::array();
    save(doc);
}

void LocalNotifications::cancelAllDisplayed() {
    nlohmann::json doc = load();
    if (doc["shown"].empty()) return;
    for (const auto& id : doc["shown"])
        if (id.is_number_unsigned()) closeDesktopNotification(id.get<uint32_t>());
    doc["shown"] = nlohmann::json::array();
    save(doc);
}

std::vector<ScheduledNotification> LocalNotifications::scheduled() {
    std::vector<ScheduledNotification> out;
    const nlohmann::json doc = load();
    for (const auto& entry : doc["scheduled"])
        if (entry.is_object()) out.push_back(fromJson(entry));
    return out;
}

int LocalNotifications::showDue() {
    nlohmann::json doc = load();
    const int64_t now = toSeconds(Clock::now());
    int shown = 0;
    // The index moves on only past entries that stay, since display() erases the one at i and the
    // next slides into its place. With A, B and C where A and C are due: A goes at 0, B is passed
    // at 0, C goes at 1, and the result is 2.
    for (size_t i = 0; i < doc["scheduled"].size();) {
        const nlohmann::json& entry = doc["scheduled"][i];
        // The game is starting and withdraws what is on display right away: what it shows
        // now is not remembered, or the player would never see it.
        if (entry.is_object() && entry.value("fire_time", int64_t(0)) <= now) {
            display(doc, i, false);
            ++shown;
        } else {
            ++i;
        }
    }
    if (shown > 0) save(doc);
    return shown;
}

// Returns false when the id is no longer listed, so a timer that fires after its reminder was
// shown or cancelled displays nothing.
bool LocalNotifications::showNow(int id) {
    nlohmann::json doc = load();
    for (size_t i = 0; i < doc["scheduled"].size(); ++i) {
        if (doc["scheduled"][i].value("id", 0) != id) continue;
        display(doc, i, true);
        save(doc);
        return true;
    }
    return false;
}

void LocalNotifications::setScheduler(std::unique_ptr<NotificationScheduler> scheduler) {
    std::lock_guard lock(schedulerMutex());
    // Null removes the scheduler: new reminders then get no timer. The previous one is destroyed
    // under the lock, when no call can be using it.
    schedulerSlot() = std::move(scheduler);
}

bool userServiceManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    // Looks only for the user manager's socket path and starts nothing. An error while checking
    // counts as not running.
    return std::filesystem::exists(std::filesystem::path(runtime) / "systemd" / "private", ec);
}

std::vector<std::string> systemdTimerArguments(const SystemdSchedulerConfig& config,
                                               const ScheduledNotification& notification,
                                               const std::string& unit,
                                               std::chrono::seconds delay) {
    // The delay is at least one second, so a reminder already due fires almost at once: -5 and 0
    // give 1s, 90 gives 90s. What follows "--" is the command to run, which keeps systemd-run from
    // reading the program's own options.
    return {"--user",
            "--quiet",
            "--collect",
            "--unit=" + unit,
            "--on-active=" + std::to_string(std::max<int64_t>(1, delay.count())) + "s",
            "--timer-property=AccuracySec=1s",
            "--",
            config.program,
            "--show-reminder",
            std::to_string(notification.id),
            "--data-dir",
            config.dataDir};
}

namespace {

class SystemdScheduler final : public NotificationScheduler {
  public:
    explicit SystemdScheduler(SystemdSchedulerConfig config) : config_(std::move(config)) {
        // One family of timer names per data directory, so two players never cancel each
        // other's reminders.
        prefix_ = "glimmet-reminder-" +
                  std::to_string(std::hash<std::string>{}(config_.dataDir) % 1000000007u) + "-";
    }

    std::string schedule(const ScheduledNotification& n) override {
        // Cut to whole seconds, so 90.7 s becomes 90. It is negative for a time already past,
        // which systemdTimerArguments() raises to 1.
        const auto delay = std::chrono::duration_cast<std::chrono::seconds>(
            n.notification.fireTime - Clock::now());
        // Ids are not reused within a data directory, so neither are the names: a prefix ending in
        // "123-" and id 7 give one ending in "123-7".
        const std::string unit = prefix_ + std::to_string(n.id);
        std::vector<std::string> argv{config_.systemdRun};
        for (std::string& a : systemdTimerArguments(config_, n, unit, delay))
            argv.push_back(std::move(a));
        // The empty string tells sendNotification() that no timer exists, so cancelling later has
        // nothing to stop.
        return startProgram(argv) ? unit : std::string();
    }

    void cancel(const std::string& unit) override {
        // Takes the stored unit name without a suffix. Stopping the timer unit keeps a reminder
        // that has not fired from starting its helper.
        startProgram({config_.systemctl, "--user", "--quiet", "stop", unit + ".timer"});
    }

  private:
    SystemdSchedulerConfig config_;
    std::string prefix_;
};

}  // namespace

std::unique_ptr<NotificationScheduler> makeSystemdScheduler(SystemdSchedulerConfig config) {
    return std::make_unique<SystemdScheduler>(std::move(config));
}

}  // namespace engine

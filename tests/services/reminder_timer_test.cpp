// Reminders through the user's service manager: each one becomes a transient timer that runs
// the game's own program in its reminder mode, and cancelling stops that same timer. The
// service manager is played by two recording scripts; the timer's command is then run for
// real, as the timer would run it a day later.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/service_threads.h"
#include "platform/sdk/local_notifications.h"
#include "platform/sdk/service_files.h"

namespace {

namespace fs = std::filesystem;

// A stand-in program that writes its arguments, one per line, then "." to a log.
void writeRecorder(const fs::path& script, const fs::path& log) {
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                          << log.string() << "'\necho . >> '" << log.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
}

// The calls recorded in a log, each as its argument list.
std::vector<std::vector<std::string>> calls(const fs::path& log) {
    std::vector<std::vector<std::string>> out(1);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line == ".")
            out.emplace_back();
        else
            out.back().push_back(line);
    }
    out.pop_back();
    return out;
}

// Waits for the started child programs to have run.
void settle() {
    while (engine::ServiceThreads::running() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string valueOf(const std::vector<std::string>& args, const std::string& prefix) {
    for (const auto& a : args)
        if (a.starts_with(prefix)) return a.substr(prefix.size());
    return {};
}

TEST(ReminderTimerTest, AReminderIsATimerRunningTheGameAndCancellingStopsThatTimer) {
    const fs::path dir =
        fs::temp_directory_path() / ("glimmet-timer-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path runLog = dir / "systemd-run.log", ctlLog = dir / "systemctl.log";
    writeRecorder(dir / "systemd-run", runLog);
    writeRecorder(dir / "systemctl", ctlLog);
    engine::ServiceFiles::setDirectory(dir / "data");
    engine::SystemdSchedulerConfig config;
    config.program = GLIMMET_PROGRAM;
    config.dataDir = (dir / "data").string();
    config.systemdRun = (dir / "systemd-run").string();
    config.systemctl = (dir / "systemctl").string();
    engine::LocalNotifications::setScheduler(engine::makeSystemdScheduler(config));

    engine::LocalNotifications::registerChannel({"reminders", "Reminders", "", 4});
    engine::LocalNotification n{"Come back", "The ball is waiting",
                                std::chrono::system_clock::now() + std::chrono::hours(24)};
    const int id = engine::LocalNotifications::sendNotification(n, "reminders");
    settle();

    const auto scheduled = calls(runLog);
    ASSERT_EQ(scheduled.size(), 1u);
    const std::vector<std::string>& args = scheduled[0];
    EXPECT_EQ(args[0], "--user");
    const int64_t delay = std::stoll(valueOf(args, "--on-active="));
    EXPECT_GE(delay, 86400 - 60);
    EXPECT_LE(delay, 86400);
    const std::string unit = valueOf(args, "--unit=");
    EXPECT_FALSE(unit.empty());
    const auto dashes = std::find(args.begin(), args.end(), "--");
    ASSERT_NE(dashes, args.end());
    const std::vector<std::string> command(dashes + 1, args.end());
    EXPECT_EQ(command,
              (std::vector<std::string>{GLIMMET_PROGRAM, "--show-reminder", std::to_string(id),
                                        "--data-dir", config.dataDir}));
    ASSERT_EQ(engine::LocalNotifications::scheduled().size(), 1u);
    EXPECT_EQ(engine::LocalNotifications::scheduled()[0].timerUnit, unit);

    // The timer fires: the game's program shows the reminder and forgets it; a second firing
    // finds nothing.
    EXPECT_EQ(runProgram(command), 0);
    EXPECT_TRUE(engine::LocalNotifications::scheduled().empty());
    EXPECT_EQ(runProgram(command), 1);

    // A reminder withdrawn before its time stops its own timer.
    engine::LocalNotifications::sendNotification(n, "reminders");
    settle();
    const std::string second = valueOf(calls(runLog).back(), "--unit=");
    EXPECT_NE(second, unit);
    engine::LocalNotifications::cancelAllScheduled();
    settle();
    EXPECT_EQ(
        calls(ctlLog),
        (std::vector<std::vector<std::string>>{{"--user", "--quiet", "stop", second + ".timer"}}));
    EXPECT_TRUE(engine::LocalNotifications::scheduled().empty());

    engine::LocalNotifications::setScheduler(nullptr);
    engine::ServiceFiles::setDirectory({});
    fs::remove_all(dir);
}

}  // namespace

/*
 * Starts a program without waiting for it to finish and leaves a service thread to collect its
 * exit status. The result tells only whether the start succeeded.
 */
#include "platform/net/child_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/log.h"
#include "platform/net/service_threads.h"

extern char** environ;

namespace engine {

bool startProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    // The pointers refer into args, which must stay unchanged until the spawn call returns.
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    const std::string& prog = args.front();
    // A bare name is searched for in PATH; one with a slash is taken as a path.
    const int rc = prog.find('/') == std::string::npos
                       ? posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, raw.data(), environ)
                       : posix_spawn(&pid, prog.c_str(), nullptr, nullptr, raw.data(), environ);
    if (rc != 0) {
        logWarning("could not start " + prog + ": " + std::strerror(rc));
        return false;
    }
    ServiceThreads::run([pid](const std::atomic<bool>& stop) {
        int status = 0;
        while (!stop) {
            // Polling instead of blocking lets the loop notice stop between checks. Collecting the
            // status keeps the ended child from remaining a zombie.
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid || (done < 0 && errno != EINTR)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    return true;
}

}  // namespace engine

/*
 * Keeps the application's settings in the current run's context, so they go away with the engine.
 * Most accessors go through settings(), which needs a running engine. The debug query also works
 * without one, and the measured memory size is shared by every run in the process.
 */
#include "platform/core/application.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/run_context.h"

namespace engine {
namespace {

struct Settings {
    int targetFrameRate = -1;
    bool screenNeverSleeps = false;
    int qualityLevel = 0;
    int memoryOverride = 0;
    // Empty means no override, which a plain bool could not tell from false.
    std::optional<bool> debugOverride;
    bool quit = false;
};

Settings& settings() {
    return RunContext::current().get<Settings>();
}

int readMemoryMB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "MemTotal:") {
            in >> kb;
            // The file counts in kB: 8000000 becomes 7812, the fraction dropped.
            return int(kb / 1024);
        }
        std::string rest;
        // Skips the rest of the line, so the next key read starts a new one.
        std::getline(in, rest);
    }
    return 0;
}

}  // namespace

bool Application::isDebugBuild() {
    // With no active run, this falls through to the build's own kind.
    if (const RunContext* run = RunContext::active())
        if (const Settings* s = run->find<Settings>(); s && s->debugOverride)
            return *s->debugOverride;
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void Application::overrideDebugBuild(bool debug) {
    settings().debugOverride = debug;
}

int Application::targetFrameRate() {
    return settings().targetFrameRate;
}
void Application::setTargetFrameRate(int fps) {
    settings().targetFrameRate = fps;
}
bool Application::screenNeverSleeps() {
    return settings().screenNeverSleeps;
}
void Application::setScreenNeverSleeps(bool never) {
    settings().screenNeverSleeps = never;
}
int Application::qualityLevel() {
    return settings().qualityLevel;
}
void Application::setQualityLevel(int level) {
    settings().qualityLevel = level;
}

int Application::systemMemoryMB() {
    // Zero or a negative override brings back the measured size.
    if (settings().memoryOverride > 0) return settings().memoryOverride;
    // Read once per process; a failed read's 0 is kept too.
    static const int mb = readMemoryMB();
    return mb;
}

void Application::overrideSystemMemoryMB(int mb) {
    settings().memoryOverride = mb;
}
void Application::quit() {
    settings().quit = true;
}
bool Application::quitRequested() {
    return settings().quit;
}
void Application::clearQuit() {
    settings().quit = false;
}

}  // namespace engine

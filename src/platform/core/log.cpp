/*
 * Filters lines by an atomic threshold, then hands each one to the installed sink or writes it to
 * stderr. One mutex covers both the output and the replacement of the sink, so a sink is not
 * swapped while it runs.
 */
#include "platform/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {
namespace {

std::atomic<LogLevel> gThreshold{LogLevel::Info};
std::mutex gMutex;
LogSink gSink;

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        default:
            return "[error] ";
    }
}

}  // namespace

void log(LogLevel level, std::string_view line) {
    // None is the highest level and would pass every threshold, so it is rejected separately.
    if (level < gThreshold.load() || level == LogLevel::None) return;
    std::lock_guard lock(gMutex);
    if (gSink) {
        // Runs with the mutex held: a sink must not log a line that passes the threshold or call
        // setLogSink, as the mutex is not recursive.
        gSink(level, line);
        return;
    }
    std::string text = prefix(level);
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void setLogThreshold(LogLevel level) {
    gThreshold = level;
}
LogLevel logThreshold() {
    return gThreshold;
}

bool parseLogLevel(std::string_view text, LogLevel& out) {
    if (text == "info")
        out = LogLevel::Info;
    else if (text == "warning")
        out = LogLevel::Warning;
    else if (text == "error")
        out = LogLevel::Error;
    else if (text == "none")
        out = LogLevel::None;
    else
        return false;
    // Reached only on a match; for unknown text out keeps its old value.
    return true;
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(gMutex);
    gSink = std::move(sink);
}

}  // namespace engine

#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, None = 3 };

// The platform log: one line per call, to stderr ("[info] ...", "[warning] ...", "[error] ...").
// Lines below the threshold are dropped. Safe to call from any thread.
void log(LogLevel level, std::string_view line);
inline void logInfo(std::string_view line) {
    log(LogLevel::Info, line);
}
inline void logWarning(std::string_view line) {
    log(LogLevel::Warning, line);
}
inline void logError(std::string_view line) {
    log(LogLevel::Error, line);
}

void setLogThreshold(LogLevel level);
LogLevel logThreshold();
// Parses "info", "warning", "error" or "none"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

// Receives every line that passes the threshold, in place of stderr; tests capture lines with
// it. An empty function restores stderr.
using LogSink = std::function<void(LogLevel, std::string_view)>;
void setLogSink(LogSink sink);

}  // namespace engine

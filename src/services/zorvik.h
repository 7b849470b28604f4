#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/run_context.h"

// The game's log wrapper: every log line of the game goes through it. Informational and
// warning lines are written only while isDebugBuild is set, so a release build stays quiet
// but for errors.
class ZORVIK {
  public:
    // True at the start of every run until start-up sets it to whether this is a debug build
    // (the runtime does so before the main scene loads).
    static inline engine::PerRun<bool> isDebugBuild{true};

    template <class T>
    static void Log(const T& value) {
        if (isDebugBuild) engine::logInfo(text(value));
    }
    template <class T>
    static void LogWarning(const T& value) {
        if (isDebugBuild) engine::logWarning(text(value));
    }
    template <class T>
    static void LogError(const T& value) {
        engine::logError(text(value));
    }

  private:
    template <class T>
    static std::string text(const T& value) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else {
            std::ostringstream out;
            out << std::boolalpha << value;
            return std::move(out).str();
        }
    }
};

/*
 * Picks the data directory by trying one source after another. A variable that is unset and one
 * that is set but empty count the same: both pass the choice on to the next source.
 */
#include "platform/storage/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace engine {

namespace {

// A string_view must not be built from null, so an unset variable becomes an empty view. The view
// points into the environment; callers copy it into a path at once.
std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

std::filesystem::path homeDir() {
    if (std::string_view home = env("HOME"); !home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path defaultDataDir() {
    if (std::string_view dir = env("GLIMMET_DATA_DIR"); !dir.empty()) return dir;
    // Relative XDG paths are invalid by the XDG rules and must be ignored.
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "glimmet";
    if (std::filesystem::path home = homeDir(); !home.empty()) {
        return home / ".local" / "share" / "glimmet";
    }
    return "glimmet-data";
}

std::filesystem::path dataDir(const std::optional<std::filesystem::path>& override) {
    if (override && !override->empty()) return *override;
    return defaultDataDir();
}

}  // namespace engine

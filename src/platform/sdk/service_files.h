#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// The files the local services keep in the run's data directory (the player profile, the
// achievements, the attribution and social records, the reminders). Each file is one JSON
// value, written whole through a temporary file and a rename, so a crash never leaves half a
// file. Any thread.
class ServiceFiles {
  public:
    // The data directory of this run (empty: the services keep nothing).
    static void setDirectory(std::filesystem::path dir);
    static std::filesystem::path directory();
    // dir / name, or empty without a directory.
    static std::filesystem::path path(std::string_view name);

    // The file's JSON; null when it is missing or does not read as JSON (a damaged file is
    // named in one warning line and left alone).
    static nlohmann::json read(std::string_view name);
    // False (with a warning line) when it could not be written.
    static bool write(std::string_view name, const nlohmann::json& value);
    // The current UTC time as ISO 8601 with milliseconds ("2024-05-01T12:00:00.123Z").
    static std::string utcNow();
};

}  // namespace engine

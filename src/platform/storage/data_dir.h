#pragma once

#include <filesystem>
#include <optional>

namespace engine {

/// File name of the persistent key-value store inside the data directory.
inline constexpr const char* kStoreFileName = "store.sqlite3";

/// The directory the game keeps its saved data in, chosen from the environment:
/// `$GLIMMET_DATA_DIR` if set and not empty, else `$XDG_DATA_HOME/glimmet` if that is an absolute
/// path, else `~/.local/share/glimmet` (home from `$HOME`, else the password database). With no
/// home at all it falls back to `glimmet-data` under the working directory. The directory is not
/// created.
std::filesystem::path defaultDataDir();

/// `override` (the program's `--data-dir DIR`) when given and not empty, else defaultDataDir().
std::filesystem::path dataDir(const std::optional<std::filesystem::path>& override);

/// Path of the store file inside `dir`.
inline std::filesystem::path storeFilePath(const std::filesystem::path& dir) {
    return dir / kStoreFileName;
}

}  // namespace engine

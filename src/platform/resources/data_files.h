#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/task/async.h"

namespace engine {

// The result of reading a text file of the shipped data folder: the text, or a non-empty
// error text.
struct DataText {
    std::string text;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The shipped, read-only data folder (content/data): stage files and the like.
class DataFiles {
  public:
    // Data files are small; a larger one is refused unread, so that a wrong path (a device, a
    // huge file) cannot read without end.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 4u << 20;
    // Reads a regular file of at most MAX_FILE_BYTES. A folder, a device or pipe, a larger
    // file or one that cannot be opened gives an error text naming the file and the fault.
    static DataText readText(const std::filesystem::path& file);

    static void setRoot(std::filesystem::path root);
    static const std::filesystem::path& root();
    // Reads root + relativePath off the main thread. The path is appended to the folder's
    // path as written ("/Map/default/7.txt"); a path that climbs out of the folder fails.
    static AsyncOp<DataText> readTextAsync(std::string relativePath);
};

}  // namespace engine

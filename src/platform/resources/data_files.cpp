/*
 * Reads data files whole into memory and reports failures as text in the result instead of
 * throwing them. readText checks the kind of file and its size before opening it, then reads in
 * chunks; readTextAsync resolves a relative path against the root and runs readText in an async
 * operation.
 */
#include "platform/resources/data_files.h"

#include <fstream>

#include "platform/resources/resources.h"

namespace engine {
namespace {

std::filesystem::path& dataRoot() {
    static std::filesystem::path root = "content/data";
    return root;
}

}  // namespace

DataText DataFiles::readText(const std::filesystem::path& file) {
    DataText out;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        out.error = "cannot open " + file.string() + ": no such file";
        return out;
    }
    if (std::filesystem::is_directory(status)) {
        out.error = file.string() + " is a folder, not a file";
        return out;
    }
    if (!std::filesystem::is_regular_file(status)) {
        out.error = file.string() + " is not a regular file (a device, pipe or socket)";
        return out;
    }
    const std::string tooLarge =
        file.string() + " is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    // On failure file_size returns the largest value, which would pass for a huge file; checking
    // ec leaves that case to the open below.
    if (std::filesystem::file_size(file, ec) > MAX_FILE_BYTES && !ec) {
        out.error = tooLarge;
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = "cannot open " + file.string();
        return out;
    }
    // Reads on past the size taken above, so a file that grew since is still caught.
    char chunk[16384];
    // The last read usually fails for want of a full chunk yet delivers bytes, hence gcount: 20000
    // bytes arrive as 16384, then 3616.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        out.text.append(chunk, std::size_t(in.gcount()));
        if (out.text.size() > MAX_FILE_BYTES) return DataText{{}, tooLarge};
    }
    if (in.bad()) return DataText{{}, "cannot read " + file.string()};
    return out;
}

void DataFiles::setRoot(std::filesystem::path root) {
    dataRoot() = std::move(root);
}
const std::filesystem::path& DataFiles::root() {
    return dataRoot();
}

AsyncOp<DataText> DataFiles::readTextAsync(std::string relativePath) {
    // Leading slashes must go, because joining an absolute path to the root would replace the
    // root.
    std::string_view rel = relativePath;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    const bool safe = Resources::isSafePath(rel);
    // Joined before the task starts, so a later setRoot does not redirect a read already
    // requested.
    const std::filesystem::path file = dataRoot() / std::string(rel);
    return runAsync<DataText>([safe, file, relativePath] {
        if (!safe) return DataText{{}, "refused data path '" + relativePath + "'"};
        return readText(file);
    });
}

}  // namespace engine

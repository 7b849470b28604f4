#include "platform/resources/data_files.h"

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
    readFile(file, out.text, out.error, MAX_FILE_BYTES);
    return out;
}

void DataFiles::setRoot(std::filesystem::path root) {
    dataRoot() = std::move(root);
}
const std::filesystem::path& DataFiles::root() {
    return dataRoot();
}

AsyncOp<DataText> DataFiles::readTextAsync(std::string relativePath) {
    std::string_view rel = relativePath;
    while (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    const bool safe = Resources::isSafePath(rel);
    const std::filesystem::path file = dataRoot() / std::string(rel);
    return runAsync<DataText>([safe, file, relativePath] {
        if (!safe) return DataText{{}, "refused data path '" + relativePath + "'"};
        return readText(file);
    });
}

}  // namespace engine

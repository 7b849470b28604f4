#include "platform/resources/data_files.h"

#include "platform/resources/resources.h"

namespace engine {
namespace {

std::filesystem::path& dataRoot() {
    static std::filesystem::path root = "content/data";
    return root;
}

}  // namespace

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
        DataText out;
        if (!safe) {
            out.error = "refused data path '" + relativePath + "'";
            return out;
        }
        if (!readFile(file, out.text, out.error) && out.error.empty())
            out.error = "cannot read " + file.string();
        return out;
    });
}

}  // namespace engine

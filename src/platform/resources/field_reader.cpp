#include "platform/resources/field_reader.h"

namespace engine {

const nlohmann::json* FieldReader::take(std::string_view key) {
    const auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    taken_.emplace(key);
    return &*it;
}

void FieldReader::fail(const std::string& jsonPath, const std::string& problem) {
    if (context_.error.empty()) context_.error = jsonPath + ": " + problem;
}

std::vector<std::string> FieldReader::unusedKeys(
    const std::set<std::string, std::less<>>& builderKeys) const {
    std::vector<std::string> out;
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (!taken_.count(it.key()) && !builderKeys.count(it.key())) out.push_back(it.key());
    return out;
}

}  // namespace engine

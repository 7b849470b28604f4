#include "platform/resources/field_reader.h"

#include <algorithm>

namespace engine {

const nlohmann::json* FieldReader::take(std::string_view key) {
    const auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    taken_.push_back(&it.key());
    return &*it;
}

void FieldReader::fail(const std::string& jsonPath, const std::string& problem) {
    if (context_.error.empty()) context_.error = jsonPath + ": " + problem;
}

std::vector<std::string> FieldReader::unusedKeys(
    const std::set<std::string, std::less<>>& builderKeys) const {
    std::vector<std::string> out;
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (std::find(taken_.begin(), taken_.end(), &it.key()) == taken_.end() &&
            !builderKeys.count(it.key()))
            out.push_back(it.key());
    return out;
}

}  // namespace engine

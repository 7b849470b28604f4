/*
 * Looks up keys of one JSON object and remembers which were asked for, so that unusedKeys can
 * report the rest. Objects of up to 12 keys use the flat keys_ array; larger ones search the JSON
 * tree and record hits in taken_.
 */
#include "platform/resources/field_reader.h"

#include <algorithm>
#include <cstring>

namespace engine {

void FieldReader::indexKeys() {
    if (!object_.is_object() || object_.size() > kListedKeys) return;
    listed_ = true;
    // These pointers lead into object_, which must outlive the reader and keep its keys unchanged.
    for (auto it = object_.begin(); it != object_.end(); ++it)
        keys_[keyCount_++] = {&it.key(), &it.value(), false};
}

size_t FieldReader::listedAt(std::string_view key) const {
    for (size_t i = 0; i < keyCount_; ++i) {
        const std::string& name = *keys_[i].name;
        if (name.size() == key.size() && std::memcmp(name.data(), key.data(), key.size()) == 0)
            return i;
    }
    return keyCount_;
}

const nlohmann::json* FieldReader::take(std::string_view key) {
    if (listed_) {
        const size_t i = listedAt(key);
        if (i == keyCount_) return nullptr;
        keys_[i].taken = true;
        return keys_[i].value;
    }
    const auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    // Stores the address of the object's own key, which is why unusedKeys can compare pointers
    // instead of strings.
    taken_.push_back(&it.key());
    return &*it;
}

bool FieldReader::has(std::string_view key) const {
    if (listed_) return listedAt(key) != keyCount_;
    return object_.contains(key);
}

void FieldReader::fail(const std::string& jsonPath, const std::string& problem) {
    // Later problems are dropped, so the message names the first failure.
    if (context_.error.empty()) context_.error = jsonPath + ": " + problem;
}

std::vector<std::string> FieldReader::unusedKeys(
    const std::set<std::string, std::less<>>& builderKeys) const {
    std::vector<std::string> out;
    if (listed_) {
        for (size_t i = 0; i < keyCount_; ++i)
            if (!keys_[i].taken && !builderKeys.count(*keys_[i].name))
                out.push_back(*keys_[i].name);
        return out;
    }
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (std::find(taken_.begin(), taken_.end(), &it.key()) == taken_.end() &&
            !builderKeys.count(it.key()))
            out.push_back(it.key());
    return out;
}

}  // namespace engine

/*
 * Reads typed members of a JSON object and collects the error for its callers. The error string
 * belongs to the caller and doubles as the state: once it is filled, get returns null, so number,
 * flag and text leave their outputs alone and one ok check can cover several reads.
 */
#include "platform/anim/json_fields.h"

namespace engine {

// Keeps references to object and error, so both must outlive the reader. A value that is no object
// fails here, which keeps get from searching it.
JsonFields::JsonFields(const nlohmann::json& object, std::string path, std::string& error)
    : object_(object), path_(std::move(path)), error_(error) {
    if (!object_.is_object()) fail(path_.empty() ? "/" : path_, "expected an object");
}

const nlohmann::json* JsonFields::get(std::string_view key) const {
    if (!ok()) return nullptr;
    const auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

void JsonFields::number(std::string_view key, float& out) {
    const nlohmann::json* v = get(key);
    if (!v) return;
    if (!v->is_number()) {
        fail(pathOf(key), "expected a number");
        return;
    }
    out = v->get<float>();
}

void JsonFields::flag(std::string_view key, bool& out) {
    const nlohmann::json* v = get(key);
    if (!v) return;
    if (!v->is_boolean()) {
        fail(pathOf(key), "expected true or false");
        return;
    }
    out = v->get<bool>();
}

void JsonFields::text(std::string_view key, std::string& out) {
    const nlohmann::json* v = get(key);
    if (!v) return;
    if (!v->is_string()) {
        fail(pathOf(key), "expected a string");
        return;
    }
    out = v->get<std::string>();
}

bool JsonFields::fail(const std::string& path, const std::string& problem) {
    if (error_.empty()) error_ = path + ": " + problem;
    return false;
}

nlohmann::json parseJsonText(const std::string& text, std::string& error) {
    // The false argument turns parse exceptions off; bad text yields a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) error = "not valid JSON";
    return doc;
}

}  // namespace engine

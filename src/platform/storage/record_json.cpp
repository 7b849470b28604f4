/*
 * Does the parts of JSON record handling that need no templates: building error messages with key
 * paths, converting floats, and calling the JSON library to parse and print. Failures are reported
 * through an `error` string, not by exceptions from the parser.
 */
#include "platform/storage/record_json.h"

#include <charconv>
#include <string>

namespace engine::record_json_detail {

namespace {

// Recurses to the root first, so the text grows from the outside in: key "objs", index 3, key "x"
// gives "objs[3].x". An empty key adds nothing, which lets an unnamed root vanish.
std::string describe(const Path* path) {
    if (path == nullptr) return {};
    std::string text = describe(path->parent);
    if (path->isIndex) {
        text += '[' + std::to_string(path->index) + ']';
    } else if (!path->key.empty()) {
        if (!text.empty()) text += '.';
        text += path->key;
    }
    return text;
}

}  // namespace

bool fail(std::string& error, const Path* path, std::string_view message,
          std::string_view foundType) {
    std::string where = describe(path);
    error = (where.empty() ? std::string("top level") : where) + ": ";
    error += message;
    if (!foundType.empty()) {
        error += ", found ";
        error += foundType;
    }
    return false;
}

double floatForJson(float value) {
    if (!std::isfinite(value)) return value;
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double wide = value;
    std::from_chars(text, written.ptr, wide);
    return wide;
}

nlohmann::json parse(std::string_view text, std::string& error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string_view message = e.what();
        if (auto tagEnd = message.find("] ");
            message.starts_with('[') && tagEnd != std::string_view::npos) {
            message.remove_prefix(tagEnd + 2);
        }
        error = "malformed JSON: " + std::string(message);
        // This null value is also what the valid text "null" parses to, so callers must check
        // `error`, not the result.
        return {};
    }
}

std::string dump(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::record_json_detail

/*
 * Parses a cross-promotion feed into B_Apps, checking the kind of each value before converting it.
 * Read builds the result in a local object and hands it over at the end, while readText handles
 * the optional text fields.
 */
#include "services/b_apps.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

bool readText(const json& entry, const char* key, std::string& out, std::string& error) {
    // A missing key and an explicit null both count as success and leave the field's default.
    if (!entry.contains(key) || entry[key].is_null()) return true;
    if (!entry[key].is_string()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    out = entry[key].get<std::string>();
    return true;
}

}  // namespace

bool B_Apps::Read(const std::string& text, B_Apps& out, std::string& error) {
    // The false turns off exceptions, so malformed text gives a discarded value instead.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!doc.is_object() || !doc.contains("apps") || !doc["apps"].is_array()) {
        error = "no \"apps\" list";
        return false;
    }
    B_Apps read;
    for (size_t i = 0; i < doc["apps"].size(); ++i) {
        const json& entry = doc["apps"][i];
        const std::string at = "entry " + std::to_string(i) + ": ";
        if (!entry.is_object()) {
            error = at + "not an object";
            return false;
        }
        B_App app;
        if (entry.contains("Platform") && !entry["Platform"].is_null()) {
            if (!entry["Platform"].is_number_integer()) {
                error = at + "\"Platform\" is not a whole number";
                return false;
            }
            app.Platform = entry["Platform"].get<int32_t>();
        }
        for (auto [key, field] : {std::pair{"Package", &app.Package},
                                  {"Title", &app.Title},
                                  {"Description", &app.Description},
                                  {"URL", &app.URL},
                                  {"VideoURL", &app.VideoURL}}) {
            // readText names only the key; the prefix adds the position, counted from zero, as in:
            // entry 2: "Title" is not a text.
            if (!readText(entry, key, *field, error)) {
                error = at + error;
                return false;
            }
        }
        read.apps.push_back(std::move(app));
    }
    // Reached only when every entry was accepted, so a failure leaves the caller's list untouched.
    out = std::move(read);
    return true;
}

/*
 * Parses a description, checks it object by object and builds the stage text in one pass. Each
 * object yields a placement that refers to its template by number, while the table of numbers and
 * paths grows alongside. The first error ends the work with the text still empty, so a caller gets
 * either a whole stage or a message.
 */
#include "stage_description.h"

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Fills out with whole thousandths under x, y and z, taking the fallback when the key is absent. A
// single number is spread over all three axes: 2 gives 2000 each, and [0, 0, 6.5] gives 0, 0,
// 6500.
bool readVector(const json& object, const char* key, const json& fallback, ordered_json& out,
                std::string& error, const std::string& where) {
    const json& v = object.contains(key) ? object[key] : fallback;
    json value = v;
    if (value.is_number()) value = json::array({v, v, v});
    if (!value.is_array() || value.size() != 3) {
        error = where + "." + key + ": expected [x, y, z] or one number";
        return false;
    }
    out = ordered_json::object();
    const char* names[] = {"x", "y", "z"};
    for (size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number()) {
            error = where + "." + key + ": expected numbers";
            return false;
        }
        // Thousandths, rounded to whole numbers so files stay readable.
        out[names[i]] = std::lround(value[i].get<double>() * 1000.0);
    }
    return true;
}

}  // namespace

StageFileResult makeStageFile(const std::string& description) {
    StageFileResult result;
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check turns into an error.
    const json doc = json::parse(description, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        result.error = "the description is not a JSON object";
        return result;
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        result.error = "the description needs an \"objects\" array";
        return result;
    }
    std::map<std::string, int> keys;
    std::string ds;
    ordered_json objs = ordered_json::array();
    for (size_t i = 0; i < doc["objects"].size(); ++i) {
        const json& o = doc["objects"][i];
        const std::string where = "objects[" + std::to_string(i) + "]";
        if (!o.is_object() || !o.contains("template") || !o["template"].is_string()) {
            result.error = where + ": needs a \"template\" path";
            return result;
        }
        const std::string path = o["template"].get<std::string>();
        // Both characters are separators in the template table, so a path holding one would break
        // its entries apart.
        if (path.empty() || path.find_first_of("|;") != std::string::npos) {
            result.error = where + ".template: a path may not be empty or hold '|' or ';'";
            return result;
        }
        // A path seen before keeps its first number, and only a new one extends the table:
        // templates A, B, A get 1, 2, 1 and the table reads 1;A|2;B.
        auto [it, added] = keys.emplace(path, int(keys.size()) + 1);
        if (added) ds += (ds.empty() ? "" : "|") + std::to_string(it->second) + ";" + path;
        ordered_json entry;
        entry["k"] = it->second;
        ordered_json p, s, r;
        if (!readVector(o, "position", json::array({0, 0, 0}), p, result.error, where) ||
            !readVector(o, "scale", json::array({1, 1, 1}), s, result.error, where) ||
            !readVector(o, "rotation", json::array({0, 0, 0}), r, result.error, where))
            return result;
        entry["p"] = p;
        entry["s"] = s;
        entry["r"] = r;
        objs.push_back(entry);
    }
    // The ordered type writes keys in the order they are assigned here.
    ordered_json out;
    out["l"] = doc.value("label", std::string());
    out["objs"] = objs;
    out["ds"] = ds;
    out["_dt"] = doc.value("stamp", std::string("638700000000000000"));
    result.text = out.dump(1, '\t') + "\n";
    return result;
}

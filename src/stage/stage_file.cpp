/*
 * Turns the text of a stage file into a checked record, or into one error message. The steps run
 * in a fixed order: parse the JSON, read the record, parse its key map, check the placements. The
 * first step that fails ends the read, and the environment is handed over only after the last one
 * passes.
 */
#include "stage/stage_file.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/storage/record_json.h"
#include "stage/key_map.h"

namespace {

// Without a precision, std::to_chars writes the fewest characters that read back as the same
// float, so the position bound prints as 1e+06. The text isn't null-terminated, hence the end
// pointer.
std::string shortest(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The first component of the vector beyond the bound, as "objs[i].k.x: <value> ...", or "".
std::string outOfBounds(const Vector& v, float bound, size_t index, const char* key) {
    // NaN compares false with everything, so the bound test alone would let it through; that is
    // why the finite test stands beside it. The bound itself is accepted: 1000000 passes for a
    // position.
    const std::pair<const char*, float> components[] = {{"x", v.x}, {"y", v.y}, {"z", v.z}};
    for (const auto& [axis, value] : components)
        if (!std::isfinite(value) || std::abs(value) > bound)
            return "objs[" + std::to_string(index) + "]." + key + "." + axis + ": " +
                   shortest(value) + " lies outside -" + shortest(bound) + ".." + shortest(bound);
    return {};
}

// Objects are checked in file order and, within one, position before rotation before scale, so the
// reported problem is the first in that order.
std::string checkPlacements(const E_Environment& env) {
    for (size_t i = 0; i < env.objs.size(); ++i) {
        const E_Object& o = env.objs[i];
        for (const std::string& problem : {outOfBounds(o.p, kMaxStagePosition, i, "p"),
                                           outOfBounds(o.r, kMaxStageRotation, i, "r"),
                                           outOfBounds(o.s, kMaxStageScale, i, "s")})
            if (!problem.empty()) return problem;
    }
    return {};
}

std::string parseObject(const std::string& text, nlohmann::json& doc) {
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Without the library's "[json.exception.parse_error.101] " tag; line and column stay.
        std::string_view message = e.what();
        if (const size_t tag = message.find("] "); message.starts_with('[') && tag != message.npos)
            message.remove_prefix(tag + 2);
        return "malformed JSON: " + std::string(message);
    }
    // A bare number or an array is valid JSON too, so parsing alone doesn't prove there is an
    // object to read keys from.
    if (!doc.is_object()) return "the text is not one JSON object";
    if (!doc.contains("objs")) return "no \"objs\" list";
    return {};
}

}  // namespace

StageFileRead readStageFile(const std::string& text, const std::string& file) {
    StageFileRead result;
    // Moves the result out, so every use must return at once. The environment is still null at
    // each of these points.
    auto fail = [&](const std::string& problem) {
        result.error = "stage file " + file + ": " + problem;
        return std::move(result);
    };
    nlohmann::json doc;
    if (const std::string problem = parseObject(text, doc); !problem.empty()) return fail(problem);
    auto env = std::make_unique<E_Environment>();
    if (const engine::RecordResult read = engine::readRecordJson(doc, *env); !read)
        return fail(read.error);
    // The key map is parsed from the text in ds, so the record has to be read first.
    const KeyMapResult keys = parseKeyMap(env->ds);
    if (!keys.ok()) return fail(keys.error);
    env->dicts = keys.dicts;
    if (const std::string problem = checkPlacements(*env); !problem.empty()) return fail(problem);
    result.environment = std::move(env);
    return result;
}

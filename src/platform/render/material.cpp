/*
 * Stores shader property values under interned numbers and builds materials from code, JSON or a
 * shader name. Setters turn a name into its number through one table common to all blocks, then
 * overwrite or append an entry; getters go the same way and check the kind. JSON from a material
 * file and from a template's inline object both pass through Material::fromJson, which finds the
 * shader first and then fills in queue and properties. Plain materials per shader name are cached
 * apart, in Material::shared.
 */
#include "platform/render/material.h"

#include <cassert>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/resources.h"

namespace engine {
namespace {

// The two halves mirror each other: ids[name] is the index of that name in names. Entries are only
// ever added, so a number stays good for the rest of the process.
struct Names {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

Names& names() {
    static Names n;
    return n;
}

// Picks the kind of value from the JSON type alone, without asking the shader what it declares.
// Returns false with error set when the value fits no kind or its texture does not load.
bool readValue(const std::string& key, const nlohmann::json& v, Material& m, std::string& error) {
    if (v.is_number()) {
        m.setFloat(key, v.get<float>());
        return true;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so [0.2, 0.4, 0.6] is stored as (0.2, 0.4, 0.6, 1), while a fourth
        // number replaces it.
        glm::vec4 out(0, 0, 0, 1);
        for (size_t i = 0; i < v.size(); ++i) {
            // A non-number leaves the loop before setVector is reached, so [1, "a", 0] stores
            // nothing and ends in the general error below.
            if (!v[i].is_number()) break;
            out[int(i)] = v[i].get<float>();
            if (i + 1 == v.size()) {
                m.setVector(key, out);
                return true;
            }
        }
    }
    if (v.is_string()) {
        const std::string path = v.get<std::string>();
        auto texture = Resources::load<Texture2D>(path);
        if (!texture) {
            error = "properties/" + key + ": texture '" + path + "' not found or unreadable";
            return false;
        }
        m.setTexture(key, std::move(texture));
        return true;
    }
    error = "properties/" + key + ": expected a number, 3 or 4 numbers, or a texture path";
    return false;
}

// The constant exists for its initialiser, which registers the .mat loader once during static
// initialisation.
const bool kMaterialLoader = [] {
    Resources::registerLoader<Material>(
        {".mat"}, [](const std::string& path, const std::string& bytes, std::string& error) {
            // The false turns exceptions off: malformed text comes back as a discarded value,
            // which becomes an ordinary load error here.
            const auto def = nlohmann::json::parse(bytes, nullptr, false);
            if (def.is_discarded()) {
                error = "not valid JSON";
                return std::shared_ptr<Material>();
            }
            auto m = Material::fromJson(def, error);
            if (m) m->name = path;
            return m;
        });
    return true;
}();

}  // namespace

// A new name gets the next index: the first name ever asked for is 0, the second 1. Lookups
// through has and the getters come here too, so merely asking for a name also interns it.
int shaderPropertyId(std::string_view name) {
    Names& n = names();
    const auto it = n.ids.find(std::string(name));
    if (it != n.ids.end()) return it->second;
    n.names.emplace_back(name);
    const int id = int(n.names.size() - 1);
    n.ids.emplace(std::string(name), id);
    return id;
}

// Takes only numbers handed out by shaderPropertyId; at() throws on any other. The reference
// points into the growing vector, so copy the string if new names may be interned while it is
// held.
const std::string& shaderPropertyName(int id) {
    return names().names.at(size_t(id));
}

// Finds the entry by a linear scan or appends an empty one, which keeps each number at most once
// in values_. The reference lasts only until the next append, so the setters write through it at
// once.
MaterialValue& PropertyBlock::slot(std::string_view name) {
    const int id = shaderPropertyId(name);
    for (auto& [key, value] : values_)
        if (key == id) return value;
    values_.emplace_back(id, MaterialValue{});
    return values_.back().second;
}

void PropertyBlock::setFloat(std::string_view name, float value) {
    MaterialValue& v = slot(name);
    v = {MaterialValue::Kind::Float, glm::vec4(value, 0, 0, 0), nullptr};
}

void PropertyBlock::setVector(std::string_view name, glm::vec4 value) {
    MaterialValue& v = slot(name);
    v = {MaterialValue::Kind::Vector, value, nullptr};
}

void PropertyBlock::setTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    MaterialValue& v = slot(name);
    v = {MaterialValue::Kind::Texture, glm::vec4(0), std::move(texture)};
}

const MaterialValue* PropertyBlock::find(int id) const {
    for (const auto& [key, value] : values_)
        if (key == id) return &value;
    return nullptr;
}

bool PropertyBlock::has(std::string_view name) const {
    return find(shaderPropertyId(name)) != nullptr;
}

// The kind must match as well: a name set with setVector yields the fallback here, not the
// vector's x.
float PropertyBlock::getFloat(std::string_view name, float fallback) const {
    const MaterialValue* v = find(shaderPropertyId(name));
    return v && v->kind == MaterialValue::Kind::Float ? v->value.x : fallback;
}

glm::vec4 PropertyBlock::getVector(std::string_view name, glm::vec4 fallback) const {
    const MaterialValue* v = find(shaderPropertyId(name));
    return v && v->kind == MaterialValue::Kind::Vector ? v->value : fallback;
}

std::shared_ptr<const Texture> PropertyBlock::getTexture(std::string_view name) const {
    const MaterialValue* v = find(shaderPropertyId(name));
    return v && v->kind == MaterialValue::Kind::Texture ? v->texture : nullptr;
}

Material::Material(std::shared_ptr<const Shader> shader) : shader_(std::move(shader)) {
    assert(shader_ && "a Material needs a shader; Material::create checks the name for you");
    name = shader_->name;
}

// Null is ignored, so shader_ stays non-null and shader() can dereference it unchecked. Values
// already set are kept.
void Material::setShader(std::shared_ptr<const Shader> shader) {
    if (shader) shader_ = std::move(shader);
}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    auto shader = Shader::find(shaderName);
    return shader ? std::make_shared<Material>(std::move(shader)) : nullptr;
}

// The checks run before anything is built, and a failure later on drops the half-filled material,
// so callers get a complete one or null.
std::shared_ptr<Material> Material::fromJson(const nlohmann::json& def, std::string& error) {
    if (!def.is_object() || !def.contains("shader") || !def["shader"].is_string()) {
        error = "a material needs a \"shader\" name";
        return nullptr;
    }
    // Unknown keys are refused rather than skipped, so a misspelt "propertys" is reported instead
    // of silently losing its values.
    for (auto it = def.begin(); it != def.end(); ++it)
        if (it.key() != "shader" && it.key() != "queue" && it.key() != "properties") {
            error = it.key() + ": unknown key of a material";
            return nullptr;
        }
    const std::string shaderName = def["shader"].get<std::string>();
    auto shader = Shader::find(shaderName);
    if (!shader) {
        error = "shader '" + shaderName + "' not found or malformed";
        return nullptr;
    }
    auto m = std::make_shared<Material>(std::move(shader));
    if (const auto q = def.find("queue"); q != def.end()) {
        if (!q->is_number_integer()) {
            error = "queue: expected a whole number";
            return nullptr;
        }
        m->setRenderQueue(q->get<int>());
    }
    if (const auto props = def.find("properties"); props != def.end()) {
        if (!props->is_object()) {
            error = "properties: expected an object";
            return nullptr;
        }
        for (auto it = props->begin(); it != props->end(); ++it)
            if (!readValue(it.key(), it.value(), *m, error)) return nullptr;
    }
    return m;
}

std::shared_ptr<const Material> Material::shared(std::string_view shaderName) {
    // Remade when the shader resource changes (a run may point the resources elsewhere). A
    // shader found under the resources' current cache generation is still the one its path
    // loads: every renderer without a material of its own asks here as it wakes, and skips
    // the lookup. A missing shader is looked for again each time.
    struct Made {
        std::shared_ptr<const Material> material;
        uint64_t generation = 0;
        bool found = false;
    };
    static std::map<std::string, Made, std::less<>> made;
    auto it = made.find(shaderName);
    if (it == made.end()) it = made.emplace(std::string(shaderName), Made{}).first;
    Made& m = it->second;
    const uint64_t generation = Resources::cacheGeneration();
    // All three conditions matter: a fallback material has found == false and therefore goes on to
    // the lookup, and a changed generation forces one even for a shader that was found.
    if (m.material && m.found && m.generation == generation) return m.material;
    auto shader = Resources::load<Shader>("Shaders/" + std::string(shaderName));
    m.found = shader != nullptr;
    m.generation = generation;
    if (!shader) shader = Shader::fallback();
    // Comparing shader pointers keeps the same material object when the lookup gives the same
    // shader again, including repeated fallbacks, so renderers go on sharing it. Otherwise a new
    // one is made and earlier holders keep the old.
    if (!m.material || m.material->shaderRef() != shader)
        m.material = std::make_shared<Material>(shader);
    return m.material;
}

// Without the key, out is left untouched, so a value set earlier survives. With a bad value, out
// becomes null and the reader is marked as failed.
void readMaterialField(FieldReader& r, std::string_view key, std::shared_ptr<const Material>& out) {
    const nlohmann::json* m = r.take(key);
    if (!m) return;
    const std::string at(key);
    if (m->is_string()) {
        out = Resources::load<Material>(m->get<std::string>());
        if (!out) r.fail(at, "material '" + m->get<std::string>() + "' not found or unreadable");
        return;
    }
    std::string error;
    out = Material::fromJson(*m, error);
    if (!out) r.fail(at, error);
}

}  // namespace engine

#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace engine {

// Property names are interned: the same name always gives the same small number.
int shaderPropertyId(std::string_view name);
const std::string& shaderPropertyName(int id);

struct MaterialValue {
    enum class Kind { Float, Vector, Texture };
    Kind kind = Kind::Float;
    glm::vec4 value{0};  // a float is value.x
    std::shared_ptr<const Texture> texture;
};

// Named float, vector, colour and texture values for a shader's uniforms. A name holds one
// value at a time; setting it again replaces it (also with another kind).
class PropertyBlock {
  public:
    void setFloat(std::string_view name, float value);
    void setVector(std::string_view name, glm::vec4 value);
    // Colours are vectors (r, g, b, a) in display colour.
    void setColor(std::string_view name, glm::vec4 value) { setVector(name, value); }
    void setTexture(std::string_view name, std::shared_ptr<const Texture> texture);

    bool has(std::string_view name) const;
    // The value set under the name, or the fallback when there is none of that kind.
    float getFloat(std::string_view name, float fallback = 0) const;
    glm::vec4 getVector(std::string_view name, glm::vec4 fallback = glm::vec4(0)) const;
    glm::vec4 getColor(std::string_view name, glm::vec4 fallback = glm::vec4(1)) const {
        return getVector(name, fallback);
    }
    std::shared_ptr<const Texture> getTexture(std::string_view name) const;

    const MaterialValue* find(int id) const;
    const std::vector<std::pair<int, MaterialValue>>& values() const { return values_; }
    bool empty() const { return values_.empty(); }

  private:
    MaterialValue& slot(std::string_view name);
    std::vector<std::pair<int, MaterialValue>> values_;
};

// A shader with values for its properties. Shared materials come from files or templates;
// a renderer that needs its own copy clones one (MeshRenderer::material()).
//
// Material file (content/resources/Materials/Snow.mat, JSON), and the same object inline in a
// template's "material" field:
//   { "shader": "Custom/Snow", "queue": 2000,
//     "properties": { "_Color": [1, 1, 1, 1], "_Depth": 0.2, "_MainTex": "Textures/Snow" } }
// A number is a float, an array of 4 (or 3, alpha 1) a vector or colour, a text a texture
// resource path.
class Material : public PropertyBlock {
  public:
    explicit Material(std::shared_ptr<const Shader> shader);

    // A new material with the named shader (Shader::find); null when the shader is missing.
    static std::shared_ptr<Material> create(std::string_view shaderName);
    // From the JSON form above; null with an error text when malformed.
    static std::shared_ptr<Material> fromJson(const nlohmann::json& def, std::string& error);
    // One shared plain material per shader name (the built-in fallback shader when that
    // shader is missing). Never null.
    static std::shared_ptr<const Material> shared(std::string_view shaderName);
    // The engine's default lit material: shared("Toon").
    static std::shared_ptr<const Material> defaultLit() { return shared("Toon"); }

    const Shader& shader() const { return *shader_; }
    const std::shared_ptr<const Shader>& shaderRef() const { return shader_; }
    void setShader(std::shared_ptr<const Shader> shader);

    int renderQueue() const { return queue_ >= 0 ? queue_ : shader_->queue; }
    void setRenderQueue(int queue) { queue_ = queue; }

    // "_Color", white when unset.
    glm::vec4 color() const { return getColor("_Color"); }
    void setMainColor(glm::vec4 c) { setColor("_Color", c); }

    std::string name;

  private:
    std::shared_ptr<const Shader> shader_;
    int queue_ = -1;
};

class FieldReader;
// Reads a template's material field: a material resource path or an inline material.
void readMaterialField(FieldReader& r, std::string_view key, std::shared_ptr<const Material>& out);

}  // namespace engine

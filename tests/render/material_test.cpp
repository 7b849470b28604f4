/*
 * Checks how shaders, materials and scene templates are read from text and what happens when that
 * text is wrong. The fixture points the resources at the test content and collects log lines,
 * because shader lookup and template creation report failures in the log, while Shader::parse and
 * Material::fromJson fill an error string. The later tests go on to renderers: which material they
 * share, when they get their own, and how a cached material follows a change of resource folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

using namespace engine;

namespace {

class MaterialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
        // The sink captures this fixture, so every line logged during a test lands in lines, where
        // tests can check both the wording and that nothing was logged.
        setLogSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // Removed before the fixture is destroyed; a sink left in place would append to a vector that
    // no longer exists.
    void TearDown() override { setLogSink({}); }
    std::vector<std::string> lines;
};

TEST_F(MaterialTest, ShadersLoadByNameWithTheirRenderState) {
    const auto toon = Shader::find("Toon");
    ASSERT_TRUE(toon);
    EXPECT_EQ(toon->queue, RenderQueue::Opaque);
    EXPECT_EQ(toon->blend, BlendMode::Off);
    EXPECT_NE(toon->source.find("shadeToon"), std::string::npos);  // the include is pasted

    const auto soft = Shader::find("Particles/Soft");
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->queue, RenderQueue::Transparent);
    EXPECT_EQ(soft->blend, BlendMode::Alpha);
    EXPECT_FALSE(soft->zWrite);
    EXPECT_FALSE(soft->castShadows);
    EXPECT_EQ(soft->cull, CullMode::Off);

    // Shaders that share their stages through includes keep their own render state.
    struct State {
        const char* name;
        BlendMode blend;
        int queue;
        bool zWrite;
    };
    // Queue, blend and depth writing are listed separately because none follows from the others:
    // Custom/SnowPaint blends with alpha yet sits in the opaque queue, and Custom/RewindEffect is
    // opaque without writing depth.
    const State states[] = {
        {"Custom/RewindEffect", BlendMode::Off, RenderQueue::Opaque, false},
        {"Custom/Snow", BlendMode::Off, RenderQueue::Opaque, true},
        {"Custom/SnowPaint", BlendMode::Alpha, RenderQueue::Opaque, false},
        {"Unlit/Color", BlendMode::Off, RenderQueue::Opaque, true},
        {"Unlit/Texture", BlendMode::Off, RenderQueue::Opaque, true},
        {"Unlit/Transparent", BlendMode::Alpha, RenderQueue::Transparent, false},
        {"Particles/Additive", BlendMode::Additive, RenderQueue::Transparent, false},
    };
    for (const State& st : states) {
        const auto shader = Shader::find(st.name);
        ASSERT_TRUE(shader) << st.name;
        EXPECT_EQ(shader->blend, st.blend) << st.name;
        EXPECT_EQ(shader->queue, st.queue) << st.name;
        EXPECT_EQ(shader->zWrite, st.zWrite) << st.name;
        // The engine's built-in include declares the vertex inputs.
        EXPECT_NE(shader->source.find("layout(location = 0) in vec3 aPosition;"), std::string::npos)
            << st.name;
    }
    // Loading the shaders above must log nothing; the count of exactly one line below relies on
    // it.
    EXPECT_TRUE(lines.empty());

    EXPECT_FALSE(Material::create("Custom/NoSuchEffect"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Custom/NoSuchEffect"), std::string::npos);
}

TEST_F(MaterialTest, MalformedShaderFilesAreRefused) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"#pragma blend sometimes\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif", "#pragma"},
        {"#pragma colour red\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif", "#pragma"},
        {"#include \"Include/Missing.glsl\"\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif",
         "include"},
        {"#include \"../secrets\"\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif", "include"},
        {"#include \"Engine/Missing.glsl\"\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif",
         "include"},
        {"void main() {}", "VERTEX"},
    };
    for (const Case& c : cases) {
        // A new shader and error string for each case, so text left from an earlier failure cannot
        // satisfy the check.
        Shader s;
        std::string error;
        EXPECT_FALSE(Shader::parse("Test", c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    // A queue may also be given as a plain number, which is kept exactly.
    Shader queued;
    std::string error;
    ASSERT_TRUE(Shader::parse("Test",
                              "#pragma queue 2450\n#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif",
                              queued, error));
    EXPECT_EQ(queued.queue, 2450);
}

TEST_F(MaterialTest, PropertiesHoldOneValueOfAnyKindPerName) {
    auto m = Material::create("Custom/RewindEffect");
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->has("_OffsetNoiseX"));
    // The second argument is returned when the name holds no value.
    EXPECT_FLOAT_EQ(m->getFloat("_OffsetNoiseX", -1), -1);
    m->setFloat("_OffsetNoiseX", 0.3f);
    m->setFloat("_OffsetNoiseX", 0.4f);
    EXPECT_FLOAT_EQ(m->getFloat("_OffsetNoiseX"), 0.4f);
    m->setVector("_Coordinates", {0.1f, 0.2f, 0, 0});
    EXPECT_EQ(m->getVector("_Coordinates"), glm::vec4(0.1f, 0.2f, 0, 0));
    // The name exists but holds a vector, so asking for a float gives the fallback 7 rather than
    // the vector's first component, 0.1.
    EXPECT_FLOAT_EQ(m->getFloat("_Coordinates", 7), 7);  // not a float
    auto tex = std::make_shared<RenderTexture>(4, 4, 0, TextureFormat::RGBAFloat);
    m->setTexture("_Splatmap", tex);
    EXPECT_EQ(m->getTexture("_Splatmap"), tex);
    m->setFloat("_Splatmap", 1);  // replaced by a float
    EXPECT_FALSE(m->getTexture("_Splatmap"));
    // No colour was set on this material, so color() reports opaque white.
    EXPECT_EQ(m->color(), glm::vec4(1));
    // Equal names give equal ids, and an id leads back to its name.
    EXPECT_EQ(shaderPropertyId("_OffsetNoiseX"), shaderPropertyId("_OffsetNoiseX"));
    EXPECT_EQ(shaderPropertyName(shaderPropertyId("_Size")), "_Size");
}

TEST_F(MaterialTest, MaterialsFromJsonAndRendererOwnCopies) {
    std::string error;
    // The colour has three numbers, so alpha is filled in as 1. The queue in the JSON is the one
    // renderQueue() reports.
    auto m = Material::fromJson(nlohmann::json::parse(R"({"shader": "Toon", "queue": 2100,
        "properties": {"_Color": [1, 0.5, 0], "_RimPower": 2}})"),
                                error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(m->getFloat("_RimPower"), 2);
    EXPECT_EQ(m->renderQueue(), 2100);

    // In order: no shader named, an unknown shader, an unknown key, a texture that does not exist,
    // and a colour with a string among its numbers. Each must return no material and explain why.
    const char* bad[] = {R"({"properties": {}})", R"({"shader": "Nope"})",
                         R"({"shader": "Toon", "colour": 1})",
                         R"({"shader": "Toon", "properties": {"_MainTex": "Textures/None"}})",
                         R"({"shader": "Toon", "properties": {"_Color": [1, "x", 0]}})"};
    for (const char* text : bad) {
        error.clear();
        EXPECT_FALSE(Material::fromJson(nlohmann::json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty());
    }

    Engine engine;
    GameObject& a = engine.scene().createObject("A");
    GameObject& b = engine.scene().createObject("B");
    auto& ra = a.addComponent<MeshRenderer>();
    auto& rb = b.addComponent<MeshRenderer>();
    ra.setSharedMaterial(m);
    rb.setSharedMaterial(m);
    // The first call to material() gives this renderer its own copy, so the blue goes there; m,
    // which rb still uses, keeps (1, 0.5, 0, 1).
    ra.material().setMainColor({0, 0, 1, 1});
    EXPECT_EQ(ra.material().color(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(rb.sharedMaterial()->color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_TRUE(ra.hasOwnMaterial());
    EXPECT_FALSE(rb.hasOwnMaterial());
    // After the copy is made, sharedMaterial() returns it too, and further material() calls do not
    // copy again.
    EXPECT_EQ(&ra.material(), ra.sharedMaterial().get());  // kept from then on

    // A renderer without a material draws with the shared lit one.
    GameObject& c = engine.scene().createObject("C");
    auto& rc = c.addComponent<MeshRenderer>();
    EXPECT_EQ(rc.sharedMaterial(), Material::defaultLit());
    EXPECT_EQ(rc.sharedMaterial()->shader().name, "Toon");
}

TEST_F(MaterialTest, TheSharedMaterialFollowsItsShaderWhenTheResourcesChange) {
    // Repeated requests for one name return the same material object while the resources stay the
    // same.
    const auto first = Material::shared("Toon");
    EXPECT_EQ(Material::shared("Toon"), first);
    EXPECT_EQ(first->shaderRef(), Shader::find("Toon"));
    // Resources elsewhere without the shader: the fallback; back again: the shader as loaded
    // now, not the one the first material was made with.
    const auto empty = std::filesystem::temp_directory_path() / "glimmet-material-test-empty";
    // A folder without shader files makes the lookup of Toon fail, which is what brings in the
    // fallback.
    std::filesystem::create_directories(empty);
    Resources::setRoot(empty);
    EXPECT_EQ(Material::shared("Toon")->shaderRef(), Shader::fallback());
    Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
    const auto again = Material::shared("Toon");
    EXPECT_EQ(again->shaderRef(), Shader::find("Toon"));
    // first is still held here with its old shader, so that shader's address cannot be reused and
    // the inequality really shows a reload.
    EXPECT_NE(again->shaderRef(), first->shaderRef());
    EXPECT_EQ(Material::shared("Toon"), again);
}

TEST_F(MaterialTest, TemplatesNameMeshesMaterialsCamerasLightsAndParticles) {
    Engine engine;
    Template t;
    t.path = "Test/Props";
    t.root = nlohmann::json::parse(R"({
      "name": "Props",
      "components": [
        {"type": "Camera", "orthographic": false, "fieldOfView": 40, "clear": "depth",
         "cullingMask": ["Default", "Environment"], "backgroundColor": [0, 0, 0, 1]},
        {"type": "Light", "intensity": 1.2, "shadows": "hard"}
      ],
      "children": [
        {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere",
          "color": [1, 0.8, 0.2, 1]}]},
        {"name": "Pill", "components": [{"type": "MeshRenderer",
          "mesh": {"shape": "capsule", "radius": 0.3, "height": 1.2},
          "material": {"shader": "Unlit/Color"}, "castShadows": false}]},
        {"name": "Snow", "components": [{"type": "ParticleSystem", "rate": 0,
          "bursts": [{"time": 0, "count": 12}], "lifetime": [1, 2], "speed": 3,
          "colorOverLife": [[1, 1, 1, 1], [1, 1, 1, 0]], "space": "world"}]}
      ]})");
    // On failure instantiate() returns null and logs the reason, so the last log line serves as
    // the assertion message.
    GameObject* root = instantiate(t);
    ASSERT_TRUE(root) << (lines.empty() ? "" : lines.back());
    const Camera* cam = root->getComponent<Camera>();
    EXPECT_FALSE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    EXPECT_EQ(cam->clear, CameraClear::Depth);
    // Layer names become bits: Default is bit 0 and Environment bit 8, so the mask is 1 + 256 =
    // 257.
    EXPECT_EQ(cam->cullingMask, (1u << 0) | (1u << 8));
    EXPECT_EQ(root->getComponent<Light>()->shadows, LightShadows::Hard);

    const auto* ball = root->find("Ball")->getComponent<MeshRenderer>();
    // A mesh given by name resolves to the same shared object that primitiveMesh() returns.
    EXPECT_EQ(ball->mesh(), primitiveMesh("sphere"));
    // The component's color is stored in the renderer's properties under _Color.
    EXPECT_EQ(ball->properties().getColor("_Color"), glm::vec4(1, 0.8f, 0.2f, 1));
    const auto* pill = root->find("Pill")->getComponent<MeshRenderer>();
    // The height of 1.2 includes the rounded ends and the capsule is centred, so its top is at
    // 0.6. Were 1.2 only the straight part, the top would be at 0.6 + 0.3 = 0.9.
    EXPECT_NEAR(pill->mesh()->bounds().max.y, 0.6f, 1e-4f);
    EXPECT_EQ(pill->sharedMaterial()->shader().name, "Unlit/Color");
    EXPECT_FALSE(pill->castShadows);
    const auto* snow = root->find("Snow")->getComponent<ParticleSystem>();
    EXPECT_EQ(snow->space, SimulationSpace::World);
    // A single number stands for a range with equal ends: 3 becomes (3, 3), whereas lifetime above
    // spells out both.
    EXPECT_EQ(snow->speed, glm::vec2(3, 3));
    ASSERT_EQ(snow->bursts.size(), 1u);
    EXPECT_EQ(snow->bursts[0].count, 12);

    struct Bad {
        const char* component;
        const char* problem;  // a part of the error line
    };
    // The error must lead to the faulty value: a nested key appears as mesh/lid, and an unknown
    // name is quoted along with the accepted ones. A value of the wrong type, such as the number 3
    // for shadows, gets just the list of names.
    const Bad bads[] = {
        {R"({"type": "MeshRenderer", "mesh": "teapot"})", "mesh"},
        {R"({"type": "MeshRenderer", "mesh": {"shape": "box", "lid": 1}})", "mesh/lid"},
        {R"({"type": "MeshRenderer", "material": "Materials/Missing"})", "material"},
        {R"({"type": "Camera", "clear": "sometimes"})",
         "/components/0/clear: unknown name 'sometimes' (expected one of color, depth, nothing)"},
        {R"({"type": "Camera", "cullingMask": ["Nowhere"]})", "cullingMask"},
        {R"({"type": "ParticleSystem", "space": "outer"})",
         "/components/0/space: unknown name 'outer' (expected one of local, world)"},
        {R"({"type": "Light", "shadows": 3})",
         "/components/0/shadows: expected one of none, hard, soft"},
    };
    for (const Bad& b : bads) {
        // Cleared for each case so that the last line can only come from this template.
        lines.clear();
        Template broken;
        broken.path = "Test/Broken";
        // The component is the only one in its list, hence index 0 in the expected paths.
        broken.root =
            nlohmann::json::parse(std::string(R"({"components": [)") + b.component + "]}");
        EXPECT_FALSE(instantiate(broken)) << b.component;
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty()) << b.component;
        EXPECT_NE(lines.back().find(b.problem), std::string::npos) << lines.back();
    }
}

}  // namespace

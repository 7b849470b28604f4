/*
 * Runs an engine against a backend that keeps a record of each frame instead of showing a picture,
 * then checks that record. The fixture hands the backend to the render module and keeps a plain
 * pointer to it; tests build a scene, step the engine by a frame and read passes, blits, overlay
 * commands and counts from the last frame. Effects and overlay drawers also write labels to a log
 * owned by the test, which shows the order in which they were called. Changes to the scene or
 * backend therefore show in the record only after another frame has run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/render/active_list.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/image_effect.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null_backend.h"
#include "platform/render/particle_system.h"
#include "platform/render/primitives.h"
#include "platform/render/render_module.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

using namespace engine;

namespace {

// Notes each call, then passes the picture on through a material of its own.
class NotingEffect : public ImageEffect {
  public:
    // Must point at a log before the first frame that runs the effect, since it is used without a
    // null check.
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::shared_ptr<Material> material = Material::create("Unlit/Texture");
    // Kept for comparing addresses after the frame: it tells whether the effect wrote to the
    // screen or to a texture in between.
    RenderTexture* lastDestination = nullptr;
    void onRenderImage(RenderTexture& source, RenderTexture& destination) override {
        log->push_back(label);
        lastDestination = &destination;
        Graphics::blit(source, destination, *material);
    }
};

// Registers itself for as long as it exists and adds exactly two commands per call, a quad and
// then a text. The log is borrowed, so tests declare it before their drawers and it is destroyed
// after them.
class Drawer : public OverlayDrawer {
  public:
    Drawer(int order, std::string label, std::vector<std::string>* log)
        : order_(order), label_(std::move(label)), log_(log) {
        addOverlayDrawer(this);
    }
    ~Drawer() override { removeOverlayDrawer(this); }
    int overlayOrder() const override { return order_; }
    void drawOverlay(Painter2D& p) override {
        log_->push_back(label_);
        p.drawQuad({0, 0}, {10, 10}, {1, 0, 0, 1}, nullptr, {0, 0, 1, 1}, 0.25f);
        p.drawText(label_, {0, 0}, {100, 20}, 16, {1, 1, 1, 1}, TextAlign::Right);
        // Runs while the overlay pass is still going through the drawers, and again on each later
        // call as long as a victim is set.
        if (victim) removeOverlayDrawer(victim);
    }
    OverlayDrawer* victim = nullptr;

  private:
    int order_;
    std::string label_;
    std::vector<std::string>* log_;
};

class NullRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::setRoot(std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources");
        // The address is taken before ownership moves into the module; afterwards the pointer is
        // valid only while the engine keeps that module.
        auto b = std::make_unique<NullRenderBackend>(glm::ivec2(540, 960));
        backend = b.get();
        engine.addModule(std::make_unique<RenderModule>(std::move(b)));
    }
    // From the default position, ten units back along z and unrotated, props around the origin are
    // in view.
    Camera& camera(const char* name, glm::vec3 position = {0, 0, -10}) {
        GameObject& go = engine.scene().createObject(name);
        go.transform().setPosition(position);
        return go.addComponent<Camera>();
    }
    MeshRenderer& prop(glm::vec3 position, const char* mesh = "box") {
        GameObject& go = engine.scene().createObject("Prop");
        go.transform().setPosition(position);
        auto& r = go.addComponent<MeshRenderer>();
        r.setMesh(primitiveMesh(mesh));
        return r;
    }
    const NullRenderBackend::Frame& last() const { return backend->lastFrame(); }

    Engine engine;
    NullRenderBackend* backend = nullptr;
};

TEST_F(NullRenderTest, CamerasSeeWhatIsInViewOnTheirLayers) {
    Camera& back = camera("Back");
    // The lower depth puts this camera's pass first, so passes[0] is Back and passes[1] is Front.
    back.depth = -1;
    Camera& front = camera("Front");
    front.cullingMask = Layers::mask({"Environment"});
    prop({0, 0, 0});
    prop({1, 1, 0}, "sphere");
    prop({100, 0, 0});  // far outside the view
    MeshRenderer& ground = prop({0, -2, 0}, "plane");
    ground.gameObject().setLayer(Layers::nameToLayer("Environment"));
    auto glass = std::make_shared<Material>(Shader::find("Unlit/Transparent"));
    prop({0, 2, 0}).setSharedMaterial(glass);

    engine.frame();
    ASSERT_EQ(last().passes.size(), 2u);
    EXPECT_EQ(last().passes[0].camera, "Back");
    // Box, sphere and ground count as opaque, the glass box as transparent, and the box at x = 100
    // is culled.
    EXPECT_EQ(last().passes[0].opaque, 3u);
    EXPECT_EQ(last().passes[0].transparent, 1u);
    EXPECT_EQ(last().passes[1].camera, "Front");
    EXPECT_EQ(last().passes[1].opaque, 1u);  // only the ground
    EXPECT_EQ(last().passes[0].target, &backend->screen());
    EXPECT_EQ(last().passes[0].size, glm::ivec2(540, 960));

    // The screen's shape reaches the cameras on the next frame.
    backend->setScreenSize({1080, 2340});
    engine.frame();
    EXPECT_EQ(back.pixelSize(), glm::ivec2(1080, 2340));
    EXPECT_EQ(screenSize(), glm::ivec2(1080, 2340));
}

TEST_F(NullRenderTest, RenderersAreWalkedInTheOrderTheyWereLastEnabled) {
    std::vector<MeshRenderer*> r;
    for (int i = 0; i < 6; ++i) r.push_back(&prop({float(i), 0, 0}));
    // Turns the active list into indices into r, so the expected orders below read as creation
    // numbers. A renderer missing from r would show up as 6.
    const auto order = [&] {
        std::vector<int> out;
        for (const MeshRenderer* m : ActiveList<MeshRenderer>::items())
            out.push_back(int(std::find(r.begin(), r.end(), m) - r.begin()));
        return out;
    };
    r[1]->setEnabled(false);
    r[3]->setEnabled(false);
    // From 0 1 2 3 4 5, taking out 1 and 3 leaves 0 2 4 5; enabling 1 again appends it instead of
    // restoring its old place.
    r[1]->setEnabled(true);  // back at the end
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 4, 5, 1}));
    // Entries moved up by the last read still leave from where they are now.
    r[4]->gameObject().setActive(false);
    r[0]->setEnabled(false);
    r[3]->setEnabled(true);
    // Deactivating the object removes 4 just as disabling the component removes 0, which leaves 2
    // 5 1 before 3 is appended.
    EXPECT_EQ(order(), (std::vector<int>{2, 5, 1, 3}));
    // Several changes between two reads, and an entry that leaves and returns before a read.
    r[5]->setEnabled(false);
    r[2]->setEnabled(false);
    r[5]->setEnabled(true);
    r[4]->gameObject().setActive(true);
    // With 5 and 2 gone, 1 3 remain; 5 and then 4 come back at the end in the order they were
    // switched on.
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 5, 4}));
    engine.scene().destroy(r[3]->gameObject());
    // A frame passes between destroying the object and reading the list, so the check doesn't
    // depend on the entry leaving at once.
    engine.frame();
    EXPECT_EQ(order(), (std::vector<int>{1, 5, 4}));
}

TEST_F(NullRenderTest, ShadowCastersComeFromTheSun) {
    camera("Cam").transform().setLocalEulerAngles({20, 0, 0});
    prop({0, 0, 0});
    prop({0, 0, 3}).castShadows = false;
    GameObject& sun = engine.scene().createObject("Sun");
    sun.transform().setLocalEulerAngles({50, 30, 0});
    Light& light = sun.addComponent<Light>();
    engine.frame();
    // Two boxes stand in the scene, but the one at z = 3 has castShadows off.
    EXPECT_EQ(last().shadowCasters, 1u);
    light.shadows = LightShadows::None;
    engine.frame();
    EXPECT_EQ(last().shadowCasters, 0u);
}

TEST_F(NullRenderTest, ImageEffectsRunInOrderOnlyWhileOn) {
    Camera& cam = camera("Cam");
    std::vector<std::string> log;
    // The two effects are told apart by the order they are added, which is also the order they are
    // expected to run in.
    auto& a = cam.gameObject().addComponent<NotingEffect>();
    auto& b = cam.gameObject().addComponent<NotingEffect>();
    a.log = b.log = &log;
    a.label = "a";
    b.label = "b";

    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.lastDestination, &backend->screen());  // the last one writes the screen
    EXPECT_NE(a.lastDestination, &backend->screen());
    ASSERT_EQ(last().blits.size(), 2u);
    EXPECT_EQ(last().blits[0].shader, "Unlit/Texture");
    EXPECT_NE(last().passes[0].target, &backend->screen());  // the camera drew off screen

    log.clear();
    // With a off, b is both first and last in the chain and must still end on the screen.
    a.setEnabled(false);
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    EXPECT_EQ(b.lastDestination, &backend->screen());

    log.clear();
    b.setEnabled(false);
    engine.frame();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(last().blits.empty());
    // With no effect left to feed, the camera draws straight to the screen instead of to a
    // texture.
    EXPECT_EQ(last().passes[0].target, &backend->screen());
}

TEST_F(NullRenderTest, WithoutDrawListsCamerasStillPassAndEffectsStillRun) {
    backend->setRecordsDrawLists(false);
    Camera& cam = camera("Cam");
    prop({0, 0, 0});
    engine.scene().createObject("Sun").addComponent<Light>();
    std::vector<std::string> log;
    auto& effect = cam.gameObject().addComponent<NotingEffect>();
    effect.log = &log;
    effect.label = "fx";
    engine.frame();
    ASSERT_EQ(last().passes.size(), 1u);
    EXPECT_EQ(last().passes[0].camera, "Cam");
    EXPECT_EQ(last().passes[0].size, glm::ivec2(540, 960));
    // The box and the light would each give a count of 1 here; the same scene does so below once
    // lists are recorded again.
    EXPECT_EQ(last().passes[0].opaque, 0u);
    EXPECT_EQ(last().shadowCasters, 0u);
    EXPECT_EQ(log, std::vector<std::string>{"fx"});
    EXPECT_EQ(effect.lastDestination, &backend->screen());
    ASSERT_EQ(last().blits.size(), 1u);

    backend->setRecordsDrawLists(true);
    engine.frame();
    EXPECT_EQ(last().passes[0].opaque, 1u);
    EXPECT_EQ(last().shadowCasters, 1u);
}

TEST_F(NullRenderTest, TemplatePrimitivesAreBuiltOnlyOnceDrawnOrAskedFor) {
    backend->setRecordsDrawLists(false);
    camera("Cam");
    // Measurements no other test uses, so that no earlier test has built this mesh.
    const nlohmann::json tube = {{"shape", "cylinder"}, {"radius", 0.37}, {"segments", 11}};
    const nlohmann::json cone = {{"shape", "cone"}, {"radius", 0.41}, {"segments", 13}};
    // The root carries the tube and its child Tip the cone, so both a template's own components
    // and those of its children are covered.
    Template t{
        "Test/Lazy",
        {{"name", "Lazy"},
         {"components", {{{"type", "MeshRenderer"}, {"mesh", tube}}}},
         {"children",
          {{{"name", "Tip"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", cone}}}}}}}}};
    // The counter is compared with its value at this point, because meshes built by earlier tests
    // may already be in it.
    const size_t before = primitiveMeshesBuilt();
    GameObject* root = instantiate(t);
    ASSERT_TRUE(root);
    engine.frame();
    EXPECT_EQ(primitiveMeshesBuilt(), before) << "built although nothing drew or read it";

    // Drawing builds the mesh, and it is the very mesh built ahead for the same measurements.
    backend->setRecordsDrawLists(true);
    engine.frame();
    EXPECT_EQ(last().passes[0].opaque, 2u);
    EXPECT_GT(primitiveMeshesBuilt(), before);
    MeshShape tubeShape;
    // Repeats the template's measurements field by field: the pointers match only if 0.37 from the
    // JSON ends up as the same float as 0.37f.
    tubeShape.shape = "cylinder";
    tubeShape.radius = 0.37f;
    tubeShape.segments = 11;
    const auto drawn = root->getComponent<MeshRenderer>()->mesh();
    EXPECT_EQ(drawn, primitiveMesh(tubeShape));
    // Compared by content, vertex by vertex, whereas the shared mesh above is compared by pointer.
    const auto eager = buildPrimitive(tubeShape);
    ASSERT_EQ(drawn->vertices.size(), eager->vertices.size());
    EXPECT_EQ(drawn->indices, eager->indices);
    for (size_t i = 0; i < eager->vertices.size(); ++i)
        EXPECT_EQ(drawn->vertices[i].position, eager->vertices[i].position);

    // A mesh asked for without drawing (bounds of a measured object) is built as well.
    GameObject* copy = instantiate(t);
    // With the default height a cone stands on y = 0 and reaches y = 1, and nothing moves Tip from
    // the origin.
    const Bounds b = copy->find("Tip")->getComponent<MeshRenderer>()->worldBounds();
    EXPECT_NEAR(b.min.y, 0, 1e-4f);
    EXPECT_NEAR(b.max.y, 1, 1e-4f);
}

TEST_F(NullRenderTest, OverlayDrawersPaintInOrderAndAreRecorded) {
    camera("Cam");
    std::vector<std::string> log;
    // Created out of order on purpose, so that the order of registration can't pass for sorting by
    // overlayOrder.
    Drawer late(5, "late", &log);
    Drawer early(-1, "early", &log);
    Drawer middle(0, "middle", &log);
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"early", "middle", "late"}));
    ASSERT_EQ(NullRenderBackend::current(), backend);
    const auto& cmds = NullRenderBackend::current()->lastFrame().overlay;
    // Three drawers with two commands each; the first pair comes from early, which has the lowest
    // order.
    ASSERT_EQ(cmds.size(), 6u);
    EXPECT_EQ(cmds[0].kind, PaintCommand::Kind::Quad);
    EXPECT_FLOAT_EQ(cmds[0].fill, 0.25f);
    EXPECT_EQ(cmds[1].kind, PaintCommand::Kind::Text);
    EXPECT_EQ(cmds[1].text, "early");
    EXPECT_EQ(cmds[1].align, TextAlign::Right);

    // A drawer removed by another during the pass is not drawn.
    log.clear();
    // Early runs first, so late is removed before its turn. Its destructor will call
    // removeOverlayDrawer for it once more, so removing a drawer twice has to be harmless.
    early.victim = &late;
    engine.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"early", "middle"}));
}

TEST_F(NullRenderTest, ParticlesAreSimulatedAndPlannedHeadless) {
    camera("Cam");
    GameObject& fx = engine.scene().createObject("Fx");
    auto& ps = fx.addComponent<ParticleSystem>();
    // With no steady rate, the burst of 12 at time 0 is the only source; zero speed keeps the
    // particles at the emitter, in the camera's view.
    ps.rate = 0;
    ps.bursts = {{0, 12}};
    ps.speed = {0, 0};
    engine.frame();
    EXPECT_EQ(ps.particleCount(), 12u);
    EXPECT_EQ(last().passes[0].particleQuads, 12u);
    EXPECT_EQ(engine.module<RenderModule>()->stats().particleQuads, 12);
}

TEST_F(NullRenderTest, TemporaryRenderTexturesAreReusedAndDropped) {
    const size_t before = RenderTexture::pooledCount();
    auto a = RenderTexture::getTemporary(1024, 1024, 0, TextureFormat::RGBAFloat);
    // Asked for while a is still held, so the pool has to supply a second texture.
    auto b = RenderTexture::getTemporary(1024, 1024, 0, TextureFormat::RGBAFloat);
    EXPECT_NE(a, b);
    RenderTexture::releaseTemporary(a);
    EXPECT_EQ(RenderTexture::getTemporary(1024, 1024, 0, TextureFormat::RGBAFloat), a);
    // Only the format differs, and that is enough to need a third texture; its reference is
    // dropped at once.
    EXPECT_NE(RenderTexture::getTemporary(1024, 1024, 0, TextureFormat::RGBA8), a);
    // Dropped references count as given back at the end of a frame.
    a.reset();
    b.reset();
    engine.frame();
    auto again = RenderTexture::getTemporary(1024, 1024, 0, TextureFormat::RGBAFloat);
    // The three are a, b and the RGBA8 one. A count of four would mean that the last request made
    // a new texture instead of reusing a returned one.
    EXPECT_EQ(RenderTexture::pooledCount(), before + 3);
    again.reset();
    // The reference must be gone first, as a held texture is still in use. Thirty idle frames then
    // empty the pool, including whatever was counted in before.
    engine.runFrames(30);
    EXPECT_EQ(RenderTexture::pooledCount(), 0u);
}

}  // namespace

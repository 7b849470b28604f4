/*
 * Runs ResourcesManager inside a real Engine, frame by frame, and checks what it leaves in the
 * scene, in its sprite map and in the error log. One fixture works on the test content and finds
 * spawned effects by their clone name; the other writes small sprite descriptions of its own and
 * builds the manager from a template. Requests and sprite sets take effect as frames run, so each
 * check stands on a definite side of an eng.frame() call. The resource root, the resource cache
 * and the log sink are process-wide, so both fixtures set them on entry and clean up on exit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "assets/resources_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/particle_system.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

using namespace engine;

namespace {

// The first fixture runs on this root; the second puts it back once its scratch root is finished
// with.
std::filesystem::path contentResources() {
    return std::filesystem::path(GLIMMET_TEST_CONTENT_DIR) / "resources";
}

class ResourcesManagerTest : public ::testing::Test {
  protected:
    ResourcesManagerTest() {
        Resources::setRoot(contentResources());
        setLogSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~ResourcesManagerTest() override {
        // The sink holds `this`, so it is taken out before the members go. errors is declared last
        // and dies first; a line logged while eng shuts down would otherwise be appended to a dead
        // vector.
        setLogSink({});
        // Cached resources outlive the engine. Emptying the cache makes the next test load through
        // whichever root it sets.
        Resources::clearCache();
    }

    // The effects of that template in the scene, by position along x.
    std::vector<GameObject*> effects(const std::string& id) {
        // Nothing is sorted here: the result has the order of the scene's roots. The whole name
        // must match, so "BallHit" finds objects called exactly "BallHit(Clone)", and children are
        // not searched.
        std::vector<GameObject*> out;
        for (GameObject* root : eng.scene().roots())
            if (root->name() == id + "(Clone)") out.push_back(root);
        return out;
    }

    // Declared before manager, whose initialiser already creates an object in this engine's scene.
    Engine eng;
    ResourcesManager& manager =
        eng.scene().createObject("ResourcesManager").addComponent<ResourcesManager>();
    std::vector<std::string> errors;
};

// Makes its requests from a physics hook, as a ball hitting something does.
class Requester : public Component {
  public:
    // Positions still to be requested. A test fills them between frames, and the next physics step
    // empties them.
    std::vector<glm::vec3> at;

  protected:
    void fixedUpdate() override {
        for (glm::vec3 p : at) ResourcesManager::Instance->InstantiateVfx("BallHit", p, 1);
        // Without this every later physics step would request the same effects again.
        at.clear();
    }
};

TEST_F(ResourcesManagerTest, InstanceIsTheManager) {
    // No frame has run yet, so Instance must be set by the time addComponent returns.
    EXPECT_EQ(ResourcesManager::Instance.get(), &manager);
}

TEST_F(ResourcesManagerTest, RequestsOfOneFrameShowOnConsecutiveFramesInOrder) {
    eng.frame();
    eng.scene().createObject("Ball").addComponent<Requester>().at = {
        {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    eng.frame();  // the requests are made in this frame's physics step
    ASSERT_TRUE(effects("BallHit").empty()) << "nothing appears in the frame of the request";

    std::vector<float> appeared;  // x of each effect in order of appearance
    std::vector<uint64_t> frames;
    for (int i = 0; i < 6; ++i) {
        eng.frame();
        const auto now = effects("BallHit");
        // Entries past those already recorded are the new ones. This relies on the earlier effects
        // staying alive for all six frames. Two effects appearing together would both be recorded
        // with the same frame number, and the checks below would fail.
        for (size_t k = appeared.size(); k < now.size(); ++k) {
            appeared.push_back(now[k]->transform().position().x);
            frames.push_back(Time::frameCount());
        }
    }
    // Must be an ASSERT: frames grows together with appeared, so three positions guarantee that
    // frames[1] and frames[2] exist.
    ASSERT_EQ(appeared, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[1] + 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourcesManagerTest, AnEffectStandsWhereAskedWithoutRotationOrParent) {
    manager.InstantiateVfx("StarExplosionOrange", {0.5f, 2, -4}, 1);
    // An effect appears some frames after its request; three frames leave room for that wait.
    eng.runFrames(3);
    const auto found = effects("StarExplosionOrange");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->parent(), nullptr);
    EXPECT_EQ(found[0]->transform().position(), glm::vec3(0.5f, 2, -4));
    // glm::quat takes w first, so this is the identity rotation.
    EXPECT_EQ(found[0]->transform().rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(ResourcesManagerTest, AnEffectWithLifeTimeOneIsGoneOneSecondAfterItAppears) {
    manager.InstantiateVfx("BallHit", {0, 0, 0}, 1);
    // Negative means not seen yet. The loop stops at the first frame that shows the effect, or
    // after five frames, so a missing effect fails the ASSERT below instead of hanging.
    double created = -1;
    for (int i = 0; i < 5 && created < 0; ++i) {
        eng.frame();
        if (!effects("BallHit").empty()) created = Time::timePrecise();
    }
    ASSERT_GE(created, 0);
    // A Ref turns false once its object is destroyed, which is what ends the loop below. A raw
    // pointer could not tell.
    const Ref<GameObject> effect = effects("BallHit").front();
    double lastSeen = created;
    while (effect && Time::timePrecise() < created + 2) {
        eng.frame();
        if (effect) lastSeen = Time::timePrecise();
    }
    ASSERT_FALSE(effect) << "still there two seconds on";
    // Frame by frame: there for the whole second, gone in the frame that ends it.
    const double frame = eng.config().frameTime, eps = 1e-6;
    EXPECT_GE(lastSeen, created + 1 - frame - eps);
    EXPECT_LE(Time::timePrecise(), created + 1 + frame + eps);
}

TEST_F(ResourcesManagerTest, TheEffectTemplatesBurstAndFadeWithinTheirSecond) {
    for (const char* id : {"BallHit", "StarExplosionOrange"}) {
        SCOPED_TRACE(id);
        const auto effect = Resources::load<Template>(std::string("Prefabs/VFX/") + id);
        ASSERT_TRUE(effect);
        // Instantiated directly rather than through the manager, so nothing removes the effect on
        // a timer. The pointers in systems stay usable until the explicit destroy at the end of
        // the loop.
        GameObject* go = instantiate(*effect);
        ASSERT_NE(go, nullptr);
        const auto systems = go->getComponentsInChildren<ParticleSystem>(false);
        ASSERT_FALSE(systems.empty());
        eng.frame();
        size_t alive = 0;
        for (ParticleSystem* ps : systems) alive += ps->particleCount();
        EXPECT_GT(alive, 0u) << "bursts at once";
        eng.runFrames(30);  // the manager removes effects a second after they appear
        for (ParticleSystem* ps : systems) EXPECT_FALSE(ps->isAlive());
        eng.scene().destroy(*go);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourcesManagerTest, AMissingEffectIsAnErrorAndLaterRequestsStillShow) {
    // The bad request goes first, so the good one shows up only if the failure does not block what
    // is queued behind it.
    manager.InstantiateVfx("NoSuchEffect", {0, 0, 0}, 1);
    manager.InstantiateVfx("BallHit", {0, 0, 0}, 1);
    eng.runFrames(4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/VFX/NoSuchEffect"), std::string::npos) << errors[0];
    EXPECT_TRUE(effects("NoSuchEffect").empty());
    EXPECT_EQ(effects("BallHit").size(), 1u);
}

TEST_F(ResourcesManagerTest, PreloadTakesOnePhysicsStep) {
    bool done = false;
    uint64_t steps = 0;
    struct Host : Component {};
    Host& host = eng.scene().createObject("Boot").addComponent<Host>();
    // The lambda is kept in a named local because the coroutine reads its captures through the
    // closure object, which must still exist when the task resumes.
    auto run = [&]() -> Task {
        const uint64_t before = Time::physicsStepCount();
        co_await manager.Preload();
        steps = Time::physicsStepCount() - before;
        done = true;
    };
    startTask(host, run());
    // Preload has to suspend at least once: starting the task alone must not finish it. The single
    // frame that follows contains the physics step it waits for.
    EXPECT_FALSE(done);
    eng.frame();
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, 1u);
}

// Sprite sets read from a scene, over a scratch resource root of sprite descriptions that
// cut named parts of one sheet.
class SpriteSetsTest : public ::testing::Test {
  protected:
    SpriteSetsTest() {
        // The process id and the test name keep parallel runs and neighbouring tests out of each
        // other's directories.
        root = std::filesystem::temp_directory_path() /
               ("glimmet-assets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "Sprites");
        // 64 by 16 opaque white RGBA pixels, 64 * 4 = 256 bytes to a row. Every description cuts
        // the same 16 by 16 corner, as the tests care about names and not about the picture.
        std::vector<unsigned char> pixels(64 * 16 * 4, 255);
        EXPECT_TRUE(
            stbi_write_png((root / "Sprites/Sheet.png").c_str(), 64, 16, 4, pixels.data(), 64 * 4));
        Resources::setRoot(root);
        setLogSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~SpriteSetsTest() override {
        setLogSink({});
        Resources::clearCache();
        // The root is pointed back at the test content before the scratch directory is deleted.
        Resources::setRoot(contentResources());
        std::filesystem::remove_all(root);
    }

    // A sprite resource "Sprites/<file>" named `name`.
    std::string sprite(const std::string& file, const std::string& name) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out. The name is pasted in unescaped and must not contain quotes or
        // backslashes. The returned path has no extension, as resource paths are written without
        // one.
        std::ofstream(root / "Sprites" / (file + ".sprite.json"))
            << R"({"image": "Sprites/Sheet", "rect": [0, 0, 16, 16], "name": ")" << name << "\"}";
        return "Sprites/" + file;
    }
    // Builds a manager from a scene object with these sets and runs its first frame.
    ResourcesManager* build(const std::vector<std::string>& tp1,
                            const std::vector<std::string>& tp2) {
        // The sprite sets are given as resource paths, as a scene file would give them. The frame
        // run below is what fills the map.
        Template t{"test",
                   {{"name", "ResourcesManager"},
                    {"components", {{{"type", "ResourcesManager"}, {"tp1", tp1}, {"tp2", tp2}}}}}};
        GameObject* go = instantiate(t);
        if (!go) return nullptr;
        eng.frame();
        return go->getComponent<ResourcesManager>();
    }

    Engine eng;
    std::filesystem::path root;
    std::vector<std::string> errors;
};

TEST_F(SpriteSetsTest, BothSetsAreFoundByExactName) {
    auto* rm = build({sprite("a", "leftboots"), sprite("b", "cap")}, {sprite("c", "ball")});
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(rm->loadedSprites.size(), 3u);
    for (const char* name : {"leftboots", "cap", "ball"}) {
        ASSERT_TRUE(rm->GetSprite(name)) << name;
        EXPECT_EQ(rm->GetSprite(name)->name, name);
    }
    // Lookup neither folds case nor trims: these differ from a stored name by case or a trailing
    // space, are empty, or are not there at all.
    for (const char* name : {"Cap", "CAP", "Ball", "leftBoots", "cap ", "", "crown"})
        EXPECT_FALSE(rm->GetSprite(name)) << '"' << name << '"';
    EXPECT_TRUE(errors.empty()) << "a name not found reports nothing";
}

// Filling goes through tp1 and then tp2 and stops at the first name already in the map. With cap,
// crown, cap, hat in tp1, the third entry ends it: cap and crown stay, while hat and all of tp2
// are left out.
TEST_F(SpriteSetsTest, TheFirstRepeatedNameEndsTheFillingWithAnErrorLine) {
    struct Case {
        const char* what;
        std::vector<std::string> tp1, tp2;
        std::string repeated;
        std::vector<std::string> found, missing;
    };
    // All the sprite files are written while this list is built, before any case runs. A file
    // letter must therefore mean the same name in every case: "a" is cap throughout, "b" is crown,
    // "e" is ball.
    const std::vector<Case> cases = {
        {"repeat within tp1",
         {sprite("a", "cap"), sprite("b", "crown"), sprite("c", "cap"), sprite("d", "hat")},
         {sprite("e", "ball")},
         "cap",
         {"cap", "crown"},
         {"hat", "ball"}},
        {"tp2 repeats a name of tp1",
         {sprite("a", "cap"), sprite("b", "crown")},
         {sprite("e", "ball"), sprite("f", "crown"), sprite("g", "boots")},
         "crown",
         {"cap", "crown", "ball"},
         {"boots"}},
        {"the same sprite twice",
         {sprite("a", "cap"), sprite("a", "cap")},
         {sprite("e", "ball")},
         "cap",
         {"cap"},
         {"ball"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        auto* rm = build(c.tp1, c.tp2);
        ASSERT_NE(rm, nullptr);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find('"' + c.repeated + '"'), std::string::npos) << errors[0];
        for (const auto& name : c.found) EXPECT_TRUE(rm->GetSprite(name)) << name;
        for (const auto& name : c.missing) EXPECT_FALSE(rm->GetSprite(name)) << name;
        // Together with the lookups above, this shows that the map holds the found names and
        // nothing more.
        EXPECT_EQ(rm->loadedSprites.size(), c.found.size());
        // Removes this case's manager so that the next build starts without it.
        eng.scene().destroy(rm->gameObject());
    }
}

TEST_F(SpriteSetsTest, TheMapIsFilledBeforeTheFirstFrameOfTheManager) {
    auto& rm = eng.scene().createObject("ResourcesManager").addComponent<ResourcesManager>();
    // Assigned after the component was added but before its first frame, which is early enough to
    // be picked up.
    rm.tp1 = {Resources::load<Sprite>(sprite("a", "cap"))};
    EXPECT_FALSE(rm.GetSprite("cap"));
    eng.frame();
    EXPECT_TRUE(rm.GetSprite("cap"));
}

}  // namespace

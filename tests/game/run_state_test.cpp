// Two engines made one after the other in one process: the second starts from a clean run,
// whatever the first changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/null_audio.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/null_backend.h"
#include "platform/render/painter2d.h"
#include "platform/render/render_module.h"
#include "platform/render/texture.h"
#include "platform/sdk/vibration.h"
#include "platform/storage/kv_store.h"
#include "platform/storage/shared_store.h"
#include "platform/task/async.h"
#include "services/zorvik.h"
#include "shop/user_data.h"
#include "stage/scene_singleton.h"
#include "ui/ui_manager.h"

namespace {

// Local to this file, so no other test in the process can have created or ended one before this
// test looks it up.
class Ledger : public SceneSingleton<Ledger> {};
GLIMMET_REGISTER_COMPONENT(Ledger, "Ledger");

// Does nothing when drawn: the probe reads only how many drawers are listed, so the object's
// address is all that matters.
class StrayDrawer : public engine::OverlayDrawer {
  public:
    void drawOverlay(engine::Painter2D&) override {}
};

// One kind of run state: how to change it in a run, and how it reads.
struct Probe {
    // Names the probe in the failure messages.
    const char* what;
    // The change is handed the engine but the read is not, so a read sees only what is reachable
    // without one: the state that could pass from one run to the next.
    std::function<void(engine::Engine&)> change;
    std::function<std::string()> read;
};

// Joins the values into one comparable string, each followed by a space so that neighbours cannot
// run together: 1 and 23 give "1 23 ", while 12 and 3 give "12 3 ". A bool prints as 1 or 0, and
// floating-point values print with the stream's default six significant digits, so a smaller
// difference does not show.
template <class... T>
std::string text(const T&... values) {
    std::ostringstream out;
    ((out << values << ' '), ...);
    return out.str();
}

TEST(RunStateTest, ASecondEngineSeesNothingOfTheFirst) {
    // The pid keeps test processes running at the same time out of each other's store.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("glimmet-runstate-" + std::to_string(getpid()));
    auto opened = engine::KeyValueStore::open(dir / "store.sqlite3");
    ASSERT_TRUE(opened) << opened.error;
    // The store, the record and the drawer are declared ahead of the engines because the probes
    // hand out plain pointers to them; they have to outlive the first engine's teardown.
    UserData record;
    StrayDrawer drawer;

    // Order matters here. Each pass walks the array from the top, and some reads and changes act
    // on the run themselves: they draw a number, create an object or run a frame.
    const Probe probes[] = {
        {"random",  // read first: a fresh run's first draw
         [](engine::Engine&) { engine::Random::seed(99); },
         [] { return text(engine::Random::next()); }},
        {"input",
         [](engine::Engine& e) {
             auto source = std::make_unique<engine::ScriptedInput>();
             source->press({120, 300});
             // The press is scripted beforehand because the source is moved into the module here
             // and must not be used afterwards.
             e.addModule(std::make_unique<engine::InputModule>(std::move(source)));
             e.frame();
         },
         [] {
             const glm::vec2 p = engine::Input::pointerPosition();
             return text(engine::Input::pointerHeld(), p.x, p.y);
         }},
        {"input settings",
         [](engine::Engine&) {
             engine::Input::setAxisSensitivity(3);
             engine::Input::setMultiTouchEnabled(false);
         },
         [] { return text(engine::Input::axisSensitivity(), engine::Input::multiTouchEnabled()); }},
        {"time scale and clocks",
         [](engine::Engine& e) {
             engine::Time::setTimeScale(0.25f);
             e.runFrames(3);
         },
         [] {
             return text(engine::Time::timeScale(), engine::Time::frameCount(),
                         engine::Time::physicsStepCount(), engine::Time::time());
         }},
        {"device settings",
         [](engine::Engine&) {
             engine::Application::setTargetFrameRate(30);
             engine::Application::setScreenNeverSleeps(true);
             engine::Application::setQualityLevel(1);
             engine::Application::overrideSystemMemoryMB(512);
             // Flipped rather than set to a fixed value, since the starting value may differ
             // between builds and a fixed one could equal it.
             engine::Application::overrideDebugBuild(!engine::Application::isDebugBuild());
         },
         [] {
             using engine::Application;
             return text(Application::targetFrameRate(), Application::screenNeverSleeps(),
                         Application::qualityLevel(), Application::systemMemoryMB(),
                         Application::isDebugBuild());
         }},
        {"overlay drawers", [&](engine::Engine&) { engine::addOverlayDrawer(&drawer); },
         [] { return text(engine::overlayDrawers().size()); }},
        {"render backend, screen size and texture pool",
         [](engine::Engine& e) {
             e.addModule(std::make_unique<engine::RenderModule>(
                 std::make_unique<engine::NullRenderBackend>(glm::ivec2(1080, 2340))));
             engine::RenderTexture::getTemporary(64, 64);
         },
         [] {
             // All four values form one text. The second engine has to match in each of them, but
             // the check that the change shows passes as soon as one differs, so a value added
             // here needs a change that moves it off its fresh reading.
             return text(engine::RenderBackend::current() != nullptr, engine::screenSize().x,
                         engine::screenSize().y, engine::RenderTexture::pooledCount());
         }},
        {"audio backend",
         [](engine::Engine& e) {
             e.addModule(std::make_unique<engine::AudioModule>(
                 std::make_unique<engine::NullAudioBackend>()));
         },
         [] { return text(engine::Audio::backend() != nullptr); }},
        {"vibration backend",
         [](engine::Engine&) {
             engine::Vibration::install(std::make_unique<engine::RecordingVibration>());
         },
         [] { return text(engine::Vibration::backend() != nullptr); }},
        {"shared store", [&](engine::Engine&) { engine::setSharedStore(opened.store.get()); },
         [] { return text(engine::sharedStore() != nullptr); }},
        {"player record", [&](engine::Engine&) { setCurrentUserData(&record); },
         [] { return text(currentUserData() != nullptr); }},
        {"log switch", [](engine::Engine&) { ZORVIK::isDebugBuild = false; },
         [] { return text(ZORVIK::isDebugBuild.value()); }},
        {"screen controller",
         [](engine::Engine& e) { e.scene().createObject("UI").addComponent<UIManager>(); },
         [] { return text(bool(UIManager::Instance.get())); }},
        {"scene singleton (its end)",
         [](engine::Engine& e) {
             // The baseline read has already created the Ledger through Instance(), so there is
             // one to destroy. The read goes from "1 " to "0 " after the frame, and the second
             // engine must give "1 " again by creating a new one.
             e.scene().destroy(Ledger::Instance()->gameObject());
             e.frame();
         },
         [] { return text(Ledger::Instance() != nullptr); }},
        // Last: a later frame would publish it.
        {"pending operations", [](engine::Engine&) { engine::runAsync<int>([] { return 1; }); },
         [] { return text(engine::AsyncPublisher::pendingCount()); }},
    };

    std::vector<std::string> fresh;
    {
        // Three separate passes. The baselines are all taken before the first change, because
        // several changes run frames and would move the clocks under a baseline read later. The
        // block then ends the first engine before the second is made.
        engine::Engine first;
        for (const Probe& p : probes) fresh.push_back(p.read());
        for (const Probe& p : probes) p.change(first);
        for (size_t i = 0; i < std::size(probes); ++i)
            EXPECT_NE(probes[i].read(), fresh[i]) << probes[i].what << ": the change shows";
    }
    // Made only once the first is gone, so the test accepts a reset at the end of one run or at
    // the start of the next.
    engine::Engine second;
    // Same order as the baseline pass, so the random draw is again the first read of its run.
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_EQ(probes[i].read(), fresh[i]) << probes[i].what << " carried over";

    // Closes the database before its folder is deleted.
    opened.store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace

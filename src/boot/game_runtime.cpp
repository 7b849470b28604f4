#include "boot/game_runtime.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "assets/load_manager.h"
#include "autoplay/autoplay_pilot.h"
#include "autoplay/autoplayer.h"
#include "boot/backends.h"
#include "boot/gem_grant.h"
#include "boot/interactive_probe.h"
#include "boot/physics_debug_overlay.h"
#include "boot/renderer_warm_up.h"
#include "boot/saved_stage_override.h"
#include "services/ads_manager.h"
#include "services/zorvik.h"

#include "platform/anim/animation_events.h"
#include "platform/anim/animation_module.h"
#include "platform/anim/tween_module.h"
#include "platform/net/video_player.h"
#include "platform/physics/physics_world.h"
#include "platform/sdk/ads/ads_module.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/analytics_file_sink.h"
#include "platform/sdk/controller_rumble.h"
#include "platform/sdk/desktop_notify.h"
#include "platform/sdk/local_notifications.h"
#include "platform/sdk/service_files.h"
#include "platform/sdk/vibration.h"
#include "platform/widgets/bound_call.h"
#include "platform/widgets/event_system.h"
#include "platform/widgets/icon_names.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/font_lookup.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_module.h"
#include "platform/render/window.h"
#include "platform/resources/data_files.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/shared_store.h"

namespace {

// The systems every run has, whatever its backends. The UI's event system samples the pointer
// right after the input module, before any component's per-frame hook.
void installGameModules(engine::Engine& engine, bool headless, uint64_t seed) {
    // A desktop vibrates a connected game controller; a headless run keeps the requests.
    if (headless)
        engine::Vibration::install(std::make_unique<engine::RecordingVibration>());
    else
        engine::Vibration::install(std::make_unique<engine::ControllerRumble>());
    engine.addModule(std::make_unique<engine::PhysicsWorld>());
    // Adverts take the input before the UI sees it; headless runs get their events in
    // lockstep with the frames.
    engine.addModule(std::make_unique<engine::ads::AdsModule>(seed, headless));
    engine::EventSystem::install(engine);
    engine.addModule(std::make_unique<engine::TweenModule>());
    engine.addModule(std::make_unique<engine::AnimationModule>());
    // Buttons in templates name game operations the same way animation events do.
    engine::setBoundCallDispatcher([](engine::GameObject& go, std::string_view call) {
        return engine::AnimationEvents::send(go, call) > 0;
    });
}

// The outside services of a run: their files in the data directory, analytics to
// analytics.jsonl, the video player (libmpv in a window, states only headless), reminders
// through the user's service manager where one runs. Headless runs show nothing on the
// desktop (they keep what they would show).
void installServices(bool headless, const std::filesystem::path& dataDir) {
    engine::ServiceFiles::setDirectory(dataDir);
    engine::Analytics::install(
        std::make_unique<engine::AnalyticsFileSink>(dataDir / "analytics.jsonl"));
    engine::VideoPlayer::setBackendFactory(headless ? engine::VideoPlayer::BackendFactory{}
                                                    : engine::makeMpvVideoBackend);
    engine::setDesktopNotificationsShown(!headless);
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!headless && !ec && engine::userServiceManagerRuns()) {
        engine::SystemdSchedulerConfig config;
        config.program = self.string();
        config.dataDir = std::filesystem::absolute(dataDir, ec).string();
        engine::LocalNotifications::setScheduler(engine::makeSystemdScheduler(config));
    } else {
        engine::LocalNotifications::setScheduler(nullptr);
    }
}

void uninstallServices() {
    engine::Analytics::setSink(nullptr);
    engine::VideoPlayer::setBackendFactory({});
    engine::LocalNotifications::setScheduler(nullptr);
    engine::ServiceFiles::setDirectory({});
}

}  // namespace

int showReminder(const BootOptions& options) {
    const auto dir = engine::dataDir(options.dataDir);
    engine::ServiceFiles::setDirectory(dir);
    const bool shown = engine::LocalNotifications::showNow(options.showReminder);
    engine::ServiceFiles::setDirectory({});
    return shown ? 0 : 1;
}

GameRuntime::GameRuntime(BootOptions options, std::unique_ptr<engine::InputSource> input)
    : options_(std::move(options)) {
    engine::setLogThreshold(options_.logLevel);
    // Read behind the window's opening and the scene's loading: the screens lay out text
    // and icons from their first frame.
    engine::prefetchFontList();
    engine::prefetchIconNames();
    std::unique_ptr<engine::Window> window = openGameWindow(options_, windowError_);
    // The autoplayer's finger is a script, also in a window.
    engine::ScriptedInput* autoplayInput = nullptr;
    if (options_.autoplay && !input) {
        auto scripted = std::make_unique<engine::ScriptedInput>();
        autoplayInput = scripted.get();
        input = std::move(scripted);
    }
    headless_ = !window;
    engine::EngineConfig config;
    config.headless = headless_;
    engine_ = std::make_unique<engine::Engine>(config);

    engine::Random::seed(options_.seed);
    engine::Resources::setRoot(options_.contentDir / "resources");
    engine::DataFiles::setRoot(options_.contentDir / "data");

    scripted_ = installBackends(*engine_, std::move(window), std::move(input));
    // Only a run that writes a screenshot reads its last picture back.
    if (auto* render = engine_->module<engine::RenderModule>())
        render->backend().keepPicture(!options_.screenshot.empty());
    if (autoplayInput) scripted_ = autoplayInput;
    installGameModules(*engine_, headless_, options_.seed);

    const auto dataDir = engine::dataDir(options_.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    installServices(headless_, dataDir);
    const auto storeFile = engine::storeFilePath(dataDir);
    auto opened = engine::KeyValueStore::open(storeFile);
    if (opened) {
        store_ = std::move(opened.store);
    } else {
        engine::logError("progress will not be saved: " + opened.error);
    }
    engine::setSharedStore(store_.get());
}

GameRuntime::~GameRuntime() {
    // A run that never laid text out still lets the reading started at its boot finish.
    engine::awaitFontList();
    engine::awaitIconNames();
    // The game's destroy hooks may still save: the engine (and with it the run's state) goes
    // before the store.
    engine_.reset();
    uninstallServices();
}

bool GameRuntime::boot() {
    // Before any game component starts, so that a release build logs no information line.
    if (!windowError_.empty()) return false;
    ZORVIK::isDebugBuild = engine::Application::isDebugBuild();
    // Reminders that fell due while the game was closed, before the game withdraws the rest.
    engine::LocalNotifications::showDue();
    const auto settings = [this](nlohmann::json& scene, std::string& error) {
        if (applySceneSettings(scene, options_.sceneSettings, error)) return true;
        usageError_ = error;
        return false;
    };
    if (!engine::loadSceneFile(options_.contentDir / "scenes" / "main.json", settings))
        return false;
    engine::Scene& scene = engine_->scene();
    if (auto* ads = scene.findObjectOfType<AdsManager>(true)) {
        const AdsOverride& o = options_.ads;
        ads->fillRate = o.fill.value_or(ads->fillRate);
        ads->loadLatency = o.latency.value_or(ads->loadLatency);
        ads->showFailureRate = o.showFail.value_or(ads->showFailureRate);
        ads->adLength = o.length.value_or(ads->adLength);
    }
    if (options_.physicsDebug) {
        scene.createObject("Physics Debug").addComponent<PhysicsDebugOverlay>();
        // The drawing is there to be looked at: a headless run keeps its overlay.
        if (engine::NullRenderBackend* null = engine::NullRenderBackend::current())
            null->setRecordsOverlay(true);
    }
    if (options_.stats) scene.createObject("Interactive Probe").addComponent<InteractiveProbe>();
    if (!options_.startUp) {
        // Nothing is loaded or built: the caller drives the stages itself.
        for (LoadManager* l : scene.findObjectsOfType<LoadManager>()) l->setEnabled(false);
        return true;
    }
    if (options_.playStage > 0) {
        const auto file = engine::DataFiles::root() / "Map/default" /
                          (std::to_string(options_.playStage) + ".txt");
        if (!std::filesystem::exists(file)) {
            std::cout << "stage " << options_.playStage << " does not exist (no " << file.string()
                      << ")" << std::endl;
            exitCode_ = 2;
            engine::Application::quit();
            return true;
        }
        scene.createObject("Saved Stage Override").addComponent<SavedStageOverride>().stage =
            options_.playStage;
    }
    if (options_.grantGems > 0)
        scene.createObject("Gem Grant").addComponent<GemGrant>().gems = options_.grantGems;
    if (options_.autoplay) {
        engine::GameObject& go = scene.createObject("Autoplay");
        auto& aim = go.addComponent<AutoPlayer>();
        auto& pilot = go.addComponent<AutoplayPilot>();
        pilot.input = scripted_;
        pilot.plan = AutoplayPlan(options_.autoplayPlan);
        pilot.stagesToFinish = options_.autoplayStages;
        pilot.endAtFirstResult = options_.playStage > 0;
        const engine::Ref<AutoPlayer> aimRef(&aim);
        pilot.aim = [aimRef](bool hit) -> std::optional<glm::vec2> {
            AutoPlayer* a = aimRef.get();
            if (!a) return std::nullopt;
            return hit ? a->choosePointer() : a->chooseMissPointer();
        };
        pilot_ = &pilot;
    }
    return true;
}

int GameRuntime::run() {
    if (!headless_ && !engine::Application::quitRequested()) warmUpRenderer(*engine_);
    for (int frame = 0; !engine::Application::quitRequested(); ++frame) {
        if (options_.frames >= 0 && frame >= options_.frames) break;
        engine_->frame();
    }
    if (options_.stats) std::cout << engine_->frameStats().report() << std::flush;
    if (!options_.screenshot.empty() && !writeScreenshot(*engine_, options_.screenshot)) return 1;
    if (exitCode_ != 0) return exitCode_;
    if (const AutoplayPilot* p = pilot_.get()) {
        if (!p->finished() && p->endAtFirstResult) {
            std::cout << "the run stopped before the stage was won or lost" << std::endl;
            return AutoplayPilot::kNoResult;
        }
        return p->exitCode();
    }
    return 0;
}

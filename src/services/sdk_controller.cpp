/*
 * Connects the game to its feed server, social SDK, analytics, attribution and player services
 * through one shared component. awake() builds the feed address, then Init() reads the cached feed
 * and starts a download; start() sets up analytics and attribution. ShowCPVideo() plays entries
 * from cpApps, where feedHeld says that some feed was read and isLoaded that a download succeeded.
 * Sign-in is a chain of callbacks from LoginSocial() through ProcessAuthentication() to
 * ProcessLoadedAchievements().
 */
#include "services/sdk_controller.h"

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/run_context.h"
#include "platform/core/time.h"
#include "platform/net/http_client.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/field_reader.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/social.h"
#include "platform/storage/shared_store.h"
#include "services/ads_manager.h"
#include "services/cp_video.h"
#include "services/zorvik.h"
#include "stage/game_manager.h"

GLIMMET_REGISTER_COMPONENT(SDKController, "SDKController");

namespace {

// The run's shared instance.
engine::Ref<SDKController>& instance() {
    static engine::PerRun<engine::Ref<SDKController>> shared;
    return shared.get();
}

}  // namespace

SDKController* SDKController::Instance() {
    engine::Ref<SDKController>& held = instance();
    // An empty reference, as at first use or after onDestroy(), makes the call search the scene
    // before it creates a controller.
    if (!held) {
        engine::Scene& scene = engine::Engine::current().scene();
        held = scene.findObjectOfType<SDKController>(true);
        if (!held) held = &scene.createObject("SDKController").addComponent<SDKController>();
    }
    return held.get();
}

void SDKController::readFields(engine::FieldReader& r) {
    r("adsManager", adsManager);
    r("ATTRIBUTION_SDK_KEY", ATTRIBUTION_SDK_KEY);
    r("ATTRIBUTION_APP_ID_ANDROID", ATTRIBUTION_APP_ID_ANDROID);
    r("cpVideo", cpVideo);
    r("packageApp", packageApp);
    r("crossPromotionServer", crossPromotionServer);
    r("SOCIAL_APP_ID", SOCIAL_APP_ID);
    r("ANALYTICS_ENDPOINT", ANALYTICS_ENDPOINT);
    r("ANALYTICS_GAME_KEY", ANALYTICS_GAME_KEY);
}

void SDKController::awake() {
    platform = 1;
    // Must come before Init(), which already starts the download: with urlAds still empty,
    // startDownload() would return without sending anything.
    if (!crossPromotionServer.empty()) urlAds = crossPromotionServer + FEED_PATH;
    Init();
    gameObject().setPersistent(true);
    // The advertising component goes to the stage controller (kept there when none is set).
    if (GameManager* gm = GameManager::Instance(); gm && adsManager) gm->adsManager = adsManager;
    engine::Application::setTargetFrameRate(30);
    engine::Social::setAppId(SOCIAL_APP_ID);
    if (engine::Social::isInitialized()) {
        engine::Social::activateApp();
    } else {
        // The callbacks hold a Ref and test it on arrival, because the SDK may answer after this
        // component is gone.
        const engine::Ref<SDKController> self(this);
        engine::Social::init(
            [self] {
                if (SDKController* s = self.get()) s->InitCallback();
            },
            [self](bool shown) {
                if (SDKController* s = self.get()) s->OnGameVisibilityChanged(shown);
            });
    }
}

void SDKController::start() {
    engine::Analytics::initialize({ANALYTICS_ENDPOINT, ANALYTICS_GAME_KEY});
    engine::Attribution::setDevKey(ATTRIBUTION_SDK_KEY);
    // Set before the next call, which hands the flag on to attribution; Log() and LogWarning()
    // obey it from here on too.
    ZORVIK::isDebugBuild = engine::Application::isDebugBuild();
    engine::Attribution::setIsDebug(ZORVIK::isDebugBuild);
    engine::Attribution::setAppId(ATTRIBUTION_APP_ID_ANDROID);
    engine::Attribution::start(ATTRIBUTION_SDK_KEY, gameObject().name());
}

void SDKController::onDestroy() {
    // Only the shared controller clears the reference; destroying a second one leaves it alone.
    if (instance().get() == this) instance() = nullptr;
}

void SDKController::Init() {
    platform = 1;
    if (engine::KeyValueStore* store = engine::sharedStore()) {
        const std::string cached = store->getString(CACHE_KEY);
        std::string error;
        if (!cached.empty()) {
            // The cache holds the wrapped text that DownloadFeed() stored, so it goes to Read() as
            // it is. isLoaded stays false, which makes ShowCPVideo() ask for a fresh feed even
            // while cached entries play.
            feedHeld = B_Apps::Read(cached, cpApps, error);
            if (!feedHeld) ZORVIK::LogWarning("Cached cross-promotion feed ignored: " + error);
        }
    }
    startDownload();
}

std::string SDKController::FeedRequestAddress() const {
    // The values are joined in without URL escaping, so packageApp must hold only characters
    // allowed in a query. Package "a.b" on platform 1 ends in "?pkg=a.b&plt=1".
    return urlAds + "?pkg=" + packageApp + "&plt=" + std::to_string(platform);
}

void SDKController::startDownload() {
    // Without a server there is nothing to fetch; one download at a time.
    if (urlAds.empty() || IsDownloading()) return;
    download_ = engine::startTask(*this, DownloadFeed());
}

// A failed response or an unreadable body ends the task before the flags and the stored cache
// change, so a cached feed stays in the store for the next run.
engine::Task SDKController::DownloadFeed() {
    engine::HttpRequest request;
    request.url = FeedRequestAddress();
    const engine::HttpOp op = engine::Http::send(std::move(request));
    co_await op;
    const engine::HttpResponse& response = op.result();
    if (!response.ok) co_return;
    // The body becomes the value of "apps": an answer of [] is passed to Read() as {"apps":[]}.
    const std::string wrapped = "{\"apps\":" + response.body + "}";
    std::string error;
    if (!B_Apps::Read(wrapped, cpApps, error)) {
        ZORVIK::LogWarning("Downloaded cross-promotion feed ignored: " + error);
        co_return;
    }
    feedHeld = true;
    isLoaded = true;
    if (engine::KeyValueStore* store = engine::sharedStore()) {
        store->setString(CACHE_KEY, wrapped);
        store->commit();
    }
}

void SDKController::ShowCPVideo() {
    if (!feedHeld) {
        isLoaded = false;
        startDownload();
        return;
    }
    // A cached feed can play at once while the fresh one is fetched; startDownload() ignores the
    // call when a download is already running.
    if (!isLoaded) startDownload();
    CPVideo* panel = cpVideo.get();
    if (!panel) return;
    if (cpApps.apps.empty()) {
        startDownload();
        return;
    }
    // A new entry is drawn on even rolls only, so each draw is played twice: roll 0 draws, roll 1
    // repeats, roll 2 draws again. currentCpApp is a copy, so a download that replaces cpApps in
    // between does not change the repeat.
    if (roll % 2 == 0)
        currentCpApp = cpApps.apps[size_t(engine::Random::range(0, int(cpApps.apps.size())))];
    ++roll;
    panel->Play(currentCpApp.Title, currentCpApp.VideoURL, currentCpApp.URL);
}

void SDKController::HideCPVideo() {
    if (CPVideo* panel = cpVideo.get()) panel->Stop();
}

void SDKController::LoginSocial() {
    // A player who is already signed in skips the whole chain, the achievement report included.
    if (engine::PlayerServices::isAuthenticated()) return;
    const engine::Ref<SDKController> self(this);
    engine::PlayerServices::authenticate([self](bool success) {
        if (SDKController* s = self.get()) s->ProcessAuthentication(success);
    });
}

void SDKController::ProcessAuthentication(bool success) {
    if (!success) {
        ZORVIK::Log("Failed to authenticate");
        return;
    }
    ZORVIK::Log("Authenticated, checking achievements");
    const engine::Ref<SDKController> self(this);
    engine::PlayerServices::loadAchievements(
        [self](std::vector<engine::PlayerServices::Achievement> list) {
            if (SDKController* s = self.get()) s->ProcessLoadedAchievements(list);
        });
}

void SDKController::ProcessLoadedAchievements(
    const std::vector<engine::PlayerServices::Achievement>& list) {
    if (!list.empty())
        ZORVIK::Log("Got " + std::to_string(list.size()) + " achievements");
    else
        ZORVIK::Log("Error: no achievements found");
    // Sent whether or not the list held anything; the list only decides the log line above.
    engine::PlayerServices::reportProgress(ACHIEVEMENT, 100, [](bool success) {
        ZORVIK::Log(success ? "Successfully reported achievement progress"
                            : "Failed to report achievement");
    });
}

void SDKController::InitCallback() {
    if (engine::Social::isInitialized())
        engine::Social::activateApp();
    else
        ZORVIK::Log("Failed to Initialize the social SDK");
}

void SDKController::OnGameVisibilityChanged(bool isGameShown) {
    engine::Time::setTimeScale(isGameShown ? 1.0f : 0.0f);
}

void SDKController::onConversionDataSuccess(const std::map<std::string, std::string>& data) {
    const auto status = data.find("af_status");
    ZORVIK::Log("Install attribution: " + (status != data.end() ? status->second : "unknown"));
}

void SDKController::onConversionDataFail(const std::string& error) {
    ZORVIK::Log("Install attribution failed: " + error);
}

#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/sdk/attribution.h"
#include "platform/sdk/player_services.h"
#include "platform/task/task.h"
#include "services/b_apps.h"

class AdsManager;
class CPVideo;

// The game's switchboard for outside services: when created it reads the cached
// cross-promotion feed and fetches a fresh one, hands the advertising component to the
// stage controller, fixes the frame rate and starts the social SDK; when it starts it starts
// analytics and attribution. The main menu shows one promoted game's video through it
// (ShowCPVideo / HideCPVideo); after loading it signs the player in and reports the
// achievement (LoginSocial). Addresses and keys are settings of the scene, never logged.
class SDKController : public engine::Component, public engine::AttributionReceiver {
  public:
    static constexpr const char* FEED_PATH = "/crosspromotion/serve_ads_video.php";
    static constexpr const char* CACHE_KEY = "cpvideo";
    static constexpr const char* ACHIEVEMENT = "Achievement01";

    // The shared instance: the one in the scene, or a new object "SDKController" with one.
    static SDKController* Instance();

    engine::Ref<AdsManager> adsManager;
    std::string ATTRIBUTION_SDK_KEY;
    std::string ATTRIBUTION_APP_ID_ANDROID;
    engine::Ref<CPVideo> cpVideo;  // may be absent
    std::string packageApp;
    // The cross-promotion server's base address; empty: no feed is ever fetched.
    std::string crossPromotionServer;
    std::string SOCIAL_APP_ID;
    std::string ANALYTICS_ENDPOINT;  // empty: events stay in the local file
    std::string ANALYTICS_GAME_KEY;
    B_Apps cpApps;  // the feed last read; see HasFeed()
    int32_t platform = 1;

    void Init();
    void ShowCPVideo();
    void HideCPVideo();
    void LoginSocial();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<engine::PlayerServices::Achievement>& list);
    void InitCallback();
    void OnGameVisibilityChanged(bool isGameShown);

    // The feed request: urlAds, "?pkg=", packageApp, "&plt=", platform.
    std::string FeedRequestAddress() const;
    // A fresh feed has been downloaded during this run.
    bool IsLoaded() const { return isLoaded; }
    bool HasFeed() const { return feedHeld; }
    // The entry shown last (empty before the first).
    const B_App& CurrentApp() const { return currentCpApp; }
    bool IsDownloading() const { return bool(download_) && engine::isTaskRunning(download_); }

    void onConversionDataSuccess(const std::map<std::string, std::string>& data) override;
    void onConversionDataFail(const std::string& error) override;
    void readFields(engine::FieldReader& r) override;

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void startDownload();
    engine::Task DownloadFeed();

    std::string urlAds;
    B_App currentCpApp;
    bool isLoaded = false;
    bool feedHeld = false;  // cpApps holds a feed (cached or downloaded), maybe without entries
    int32_t roll = 0;
    engine::TaskHandle download_;
};

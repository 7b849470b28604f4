#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/sdk/ads/ad_network.h"

namespace engine {
struct ImageData;
}

// One of the game's own adverts, as the scene describes it.
struct HouseAdvert {
    std::string headline;
    std::string tagline;
    std::string callToAction = "Play now";
    std::shared_ptr<const engine::ImageData> picture;  // a resource path; may be absent
    glm::vec4 colour = engine::ads::HouseAd{}.colour;

    void readFields(engine::FieldReader& r);
};

// The advert wrapper: a banner at the bottom of the screen, interstitials between stages
// (every third chance is shown) and rewarded adverts the player chooses to watch. It starts
// the advertising SDK and requests the three formats when it starts, requests again after
// every use, pauses the game's audio while an advert is on screen, and hands a rewarded
// advert's outcome to the caller on the main thread.
//
// Threads: the SDK's events arrive on its worker thread. Their handlers only log, set the
// flags below and request new adverts; the flags become calls in the next frame's update.
// The operations are for the main thread.
class AdsManager : public engine::Component {
    // The SDK objects, replaced from either thread. Guarded by objectsMutex_; an object
    // replaced is let go after the lock is released (letting go waits for its handlers).
    std::shared_ptr<engine::ads::BannerView> bannerView;
    std::shared_ptr<engine::ads::InterstitialAd> interstitial;
    std::shared_ptr<engine::ads::RewardedAd> rewardedVideo;
    std::mutex objectsMutex_;
    bool closing_ = false;  // destroyed: handlers request nothing more

  public:
    // Scene settings: the application and advert unit ids (never logged), how the house
    // network behaves (the --ads option overrides these four) and what it serves.
    std::string APP_ID_ANDROID;
    std::string BANNER_ANDROID;
    std::string INTERSTITIAL_ANDROID;
    std::string REWARDED_VIDEO_ANDROID;
    float fillRate = engine::ads::NetworkSettings{}.fillRate;
    float loadLatency = engine::ads::NetworkSettings{}.loadLatency;
    float showFailureRate = engine::ads::NetworkSettings{}.showFailureRate;
    float adLength = engine::ads::NetworkSettings{}.adLength;
    std::vector<HouseAdvert> houseAds;

    std::function<void()> actionEarnReward;
    std::function<void()> actionCancelReward;
    int32_t intCount = 0;  // interstitial requests that found one loaded
    // Set by the SDK's handlers, read and cleared by update().
    std::atomic<bool> claimRewarded{false};  // reward earned, not yet handed out
    std::atomic<bool> closeRewarded{false};  // rewarded advert closed, outcome not handed out
    std::atomic<bool> adsClosed{false};      // an advert closed, audio not yet resumed

    void ShowBanner();
    void HideBanner();
    // Every third request that finds an interstitial loaded shows it.
    void ShowInterstitial();
    // True when a rewarded advert is loaded; otherwise requests a new one and says false.
    bool IsRewardedVideoReady();
    // Shows the loaded rewarded advert. After the player closed it, exactly one of the two
    // runs, once, in the next frame: `earned` when the reward was earned, else `cancelled`.
    // With no advert loaded nothing is shown and neither ever runs. A later call replaces the
    // actions of an earlier one.
    void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled);

    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedVideo();

    // The SDK's event handlers, run on its worker thread: they log, set the flags and
    // request new adverts, nothing more.
    using Event = engine::ads::AdEvent;
    void HandleUserEarnedReward(const Event& e);
    void HandleRewardedOnAdClosed(const Event& e);
    void HandleRewardedOnAdFailedToLoad(const Event& e);
    void HandleRewardedOnAdFailedToShow(const Event& e);
    void HandleOnInterstitialAdClosed(const Event& e);
    void HandleOnInterstitialAdFailedToShow(const Event& e);
    void HandleOnAdLoaded(const Event& e);
    void HandleOnAdFailedToLoad(const Event& e);
    void HandleOnAdOpened(const Event& e);
    void HandleOnAdClosed(const Event& e);
    void HandleOnAdLeavingApplication(const Event& e);
    void HandleOnBannerAdLoaded(const Event& e);

    void readFields(engine::FieldReader& r) override;

  protected:
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    std::shared_ptr<engine::ads::AdNetwork> sdk_;
};

/*
 * Runs banner, interstitial and rewarded adverts on top of the SDK's network object. Each request
 * builds an advert, connects its handlers, stores it under objectsMutex_ and only then loads it.
 * Handlers on the worker thread leave results in atomic flags, which update() turns into reward
 * callbacks and resumed audio on the main thread. Destruction sets closing_ under the same mutex,
 * so a late handler cannot store a new advert.
 */
#include "services/ads_manager.h"

#include <utility>

#include "platform/audio/audio.h"
#include "platform/resources/field_reader.h"
#include "platform/resources/image_data.h"
#include "platform/sdk/ads/ads_module.h"
#include "services/zorvik.h"

GLIMMET_REGISTER_COMPONENT(AdsManager, "AdsManager");

using namespace engine::ads;

namespace {

// Stores a new SDK object in its field unless the wrapper is going away; the object it
// replaces is let go after the lock, since letting go may wait for a handler that takes it.
template <class T>
bool store(std::mutex& mutex, const bool& closing, std::shared_ptr<T>& field,
           std::shared_ptr<T> fresh) {
    // Declared before the lock, so it is destroyed after it: locals go in reverse order. Swapping
    // the two would release the old advert with the mutex held and could deadlock with its
    // handler.
    std::shared_ptr<T> old;
    std::lock_guard lock(mutex);
    // The flag comes in by reference so that it is read here, under the lock; a copy taken at the
    // call could be out of date.
    if (closing) return false;
    old = std::exchange(field, std::move(fresh));
    return true;
}

template <class T>
std::shared_ptr<T> current(std::mutex& mutex, const std::shared_ptr<T>& field) {
    // The returned copy keeps the advert alive for the caller even if the other thread replaces
    // the field meanwhile, and lets the caller use it without holding the mutex.
    std::lock_guard lock(mutex);
    return field;
}

}  // namespace

void HouseAdvert::readFields(engine::FieldReader& r) {
    r("headline", headline);
    r("tagline", tagline);
    r("callToAction", callToAction);
    r("picture", picture);
    r("colour", colour);
}

void AdsManager::readFields(engine::FieldReader& r) {
    r("APP_ID_ANDROID", APP_ID_ANDROID);
    r("BANNER_ANDROID", BANNER_ANDROID);
    r("INTERSTITIAL_ANDROID", INTERSTITIAL_ANDROID);
    r("REWARDED_VIDEO_ANDROID", REWARDED_VIDEO_ANDROID);
    r("fillRate", fillRate);
    r("loadLatency", loadLatency);
    r("showFailureRate", showFailureRate);
    r("adLength", adLength);
    r("houseAds", houseAds);
}

void AdsManager::start() {
    const AdsModule* module = AdsModule::find();
    if (!module) {
        ZORVIK::LogWarning("AdsManager: this run has no advertising SDK; no adverts");
        // With sdk_ left null, each request returns at once and the advert fields stay empty, so
        // the show and hide operations find nothing to act on.
        return;
    }
    sdk_ = module->network();
    std::vector<HouseAd> ads;
    // HouseAd is filled by position, so the order of values here must follow the order of its
    // fields.
    for (const HouseAdvert& h : houseAds)
        ads.push_back({h.headline, h.tagline, h.callToAction, h.picture, h.colour});
    sdk_->setHouseAds(std::move(ads));
    sdk_->initialize(APP_ID_ANDROID, {fillRate, loadLatency, showFailureRate, adLength});
    sdk_->setApplicationMuted(true);
    RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
}

void AdsManager::update() {
    // exchange reads and clears in one step, so a flag the worker sets at the same moment is
    // either seen now or kept for the next frame.
    if (closeRewarded.exchange(false)) {
        // The actions are used up: a second close report could not run them again.
        std::function<void()> earned = std::exchange(actionEarnReward, nullptr);
        std::function<void()> cancelled = std::exchange(actionCancelReward, nullptr);
        // The close report triggers the outcome and the reward flag picks the action, so an advert
        // closed without a reward runs the cancel action.
        if (claimRewarded.exchange(false)) {
            if (earned) earned();
        } else if (cancelled) {
            cancelled();
        }
    }
    if (adsClosed.exchange(false)) engine::Audio::setPaused(false);
}

void AdsManager::onDestroy() {
    std::shared_ptr<BannerView> banner;
    std::shared_ptr<InterstitialAd> inter;
    std::shared_ptr<RewardedAd> rewarded;
    {
        // Setting closing_ and emptying the fields under one lock leaves no gap: a request running
        // on the worker either stored its advert before this and it is destroyed below, or finds
        // closing_ set and drops it. The destroy calls come after the lock because they wait for
        // handlers, which may need this mutex.
        std::lock_guard lock(objectsMutex_);
        closing_ = true;
        banner = std::move(bannerView);
        inter = std::move(interstitial);
        rewarded = std::move(rewardedVideo);
    }
    // After these no handler of this wrapper runs or will run, even one holding its object.
    if (banner) banner->destroy();
    if (inter) inter->destroy();
    if (rewarded) rewarded->destroy();
}

void AdsManager::RequestBanner() {
    if (!sdk_) return;
    auto banner = BannerView::create(sdk_, BANNER_ANDROID, AdSize::Banner, AdPosition::Bottom);
    AdEvents e;
    // The handlers capture a bare this, which stays valid because onDestroy() destroys the stored
    // adverts before the component goes.
    e.loaded = [this](const Event& ev) { HandleOnBannerAdLoaded(ev); };
    e.failedToLoad = [this](const Event& ev) { HandleOnAdFailedToLoad(ev); };
    e.opening = [this](const Event& ev) { HandleOnAdOpened(ev); };
    e.closed = [this](const Event& ev) { HandleOnAdClosed(ev); };
    e.leavingApplication = [this](const Event& ev) { HandleOnAdLeavingApplication(ev); };
    banner->connect(std::move(e));
    if (!store(objectsMutex_, closing_, bannerView, banner)) return;
    banner->load({});
    // The banner starts hidden and appears when ShowBanner() is called.
    banner->hide();
}

void AdsManager::RequestInterstitial() {
    if (!sdk_) return;
    auto ad = InterstitialAd::create(sdk_, INTERSTITIAL_ANDROID);
    AdEvents e;
    e.loaded = [this](const Event& ev) { HandleOnAdLoaded(ev); };
    e.failedToLoad = [this](const Event& ev) { HandleOnAdFailedToLoad(ev); };
    e.opening = [this](const Event& ev) { HandleOnAdOpened(ev); };
    e.closed = [this](const Event& ev) { HandleOnInterstitialAdClosed(ev); };
    e.failedToShow = [this](const Event& ev) { HandleOnInterstitialAdFailedToShow(ev); };
    e.leavingApplication = [this](const Event& ev) { HandleOnAdLeavingApplication(ev); };
    ad->connect(std::move(e));
    // Stored before loading, because the rewarded advert's load failure handler compares the
    // sender with the stored object. A refused store means the component is closing, and the
    // advert is never loaded.
    if (store(objectsMutex_, closing_, interstitial, ad)) ad->load({});
}

void AdsManager::RequestRewardedVideo() {
    if (!sdk_) return;
    auto ad = RewardedAd::create(sdk_, REWARDED_VIDEO_ANDROID);
    AdEvents e;
    e.loaded = [this](const Event& ev) { HandleOnAdLoaded(ev); };
    e.opening = [this](const Event& ev) { HandleOnAdOpened(ev); };
    e.closed = [this](const Event& ev) { HandleRewardedOnAdClosed(ev); };
    e.earnedReward = [this](const Event& ev) { HandleUserEarnedReward(ev); };
    e.failedToLoad = [this](const Event& ev) { HandleRewardedOnAdFailedToLoad(ev); };
    e.failedToShow = [this](const Event& ev) { HandleRewardedOnAdFailedToShow(ev); };
    ad->connect(std::move(e));
    if (store(objectsMutex_, closing_, rewardedVideo, ad)) ad->load({});
}

void AdsManager::ShowBanner() {
    if (auto banner = current(objectsMutex_, bannerView)) banner->show();
}

void AdsManager::HideBanner() {
    if (auto banner = current(objectsMutex_, bannerView)) banner->hide();
}

void AdsManager::ShowInterstitial() {
    const auto ad = current(objectsMutex_, interstitial);
    if (!ad) return;
    if (!ad->isLoaded()) {
        RequestInterstitial();
        engine::Audio::setPaused(false);
        return;
    }
    // Only calls that find a loaded advert count: the first and second return here, the third
    // shows it, and so does the sixth. A skipped advert stays loaded for the next call.
    ++intCount;
    if (intCount % 3 != 0) return;
    ad->show();
    // If the show fails, the handler only sets adsClosed. The audio resumes in a later update() on
    // this same thread, so this pause cannot overtake it.
    engine::Audio::setPaused(true);
}

bool AdsManager::IsRewardedVideoReady() {
    const auto ad = current(objectsMutex_, rewardedVideo);
    if (ad && ad->isLoaded()) return true;
    // A false answer has a side effect: the stored advert is replaced by a fresh request.
    RequestRewardedVideo();
    return false;
}

void AdsManager::ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled) {
    if (!current(objectsMutex_, rewardedVideo)) {
        RequestRewardedVideo();
        engine::Audio::setPaused(false);
        return;
    }
    // The check has already requested a replacement when it fails. Returning before the
    // assignments drops the new actions and leaves the audio as it was.
    if (!IsRewardedVideoReady()) return;
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    // A reward reported late for an earlier advert is not this advert's.
    claimRewarded = false;
    if (const auto ad = current(objectsMutex_, rewardedVideo)) ad->show();
    engine::Audio::setPaused(true);
}

// Handlers: the SDK's worker thread.

void AdsManager::HandleUserEarnedReward(const Event&) {
    claimRewarded = true;
}

void AdsManager::HandleRewardedOnAdClosed(const Event&) {
    closeRewarded = true;
    RequestRewardedVideo();
    adsClosed = true;
}

void AdsManager::HandleRewardedOnAdFailedToLoad(const Event& e) {
    // Declared before the lock so that the failed advert is let go after the mutex is released.
    // The field is then empty, and the next readiness check or show call requests a new advert.
    std::shared_ptr<RewardedAd> failed;
    std::lock_guard lock(objectsMutex_);
    // Only the current object: an older one's answer must not drop its successor.
    if (rewardedVideo.get() == e.sender) failed = std::move(rewardedVideo);
}

void AdsManager::HandleRewardedOnAdFailedToShow(const Event&) {
    RequestRewardedVideo();
    // Nothing came on screen: the audio paused for it comes back.
    adsClosed = true;
}

void AdsManager::HandleOnInterstitialAdClosed(const Event&) {
    ZORVIK::Log("HandleAdClosed event received");
    // A used advert is replaced at once, so that the next one can load while the game goes on.
    RequestInterstitial();
    adsClosed = true;
}

void AdsManager::HandleOnInterstitialAdFailedToShow(const Event&) {
    RequestInterstitial();
    adsClosed = true;
}

void AdsManager::HandleOnAdLoaded(const Event&) {
    ZORVIK::Log("HandleAdLoaded event received");
}

void AdsManager::HandleOnAdFailedToLoad(const Event& e) {
    ZORVIK::Log("HandleFailedToReceiveAd event received with message: " + e.error.message);
}

void AdsManager::HandleOnAdOpened(const Event&) {
    ZORVIK::Log("HandleAdOpened event received");
}

void AdsManager::HandleOnAdClosed(const Event&) {
    ZORVIK::Log("HandleAdClosed event received");
}

void AdsManager::HandleOnAdLeavingApplication(const Event&) {
    ZORVIK::Log("HandleAdLeavingApplication event received");
}

void AdsManager::HandleOnBannerAdLoaded(const Event&) {}

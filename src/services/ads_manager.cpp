// TEMPORARY until the advert wrapper lands: no advert is ever ready.
#include "services/ads_manager.h"
void AdsManager::ShowBanner() {}
void AdsManager::HideBanner() {}
void AdsManager::ShowInterstitial() {}
bool AdsManager::IsRewardedVideoReady() { return false; }
void AdsManager::ShowRewardedVideo(std::function<void()>, std::function<void()>) {}

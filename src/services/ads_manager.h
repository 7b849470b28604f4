#pragma once
// TEMPORARY: the interface the screens use, until the advert wrapper lands.
#include <functional>
#include "platform/core/component.h"
class AdsManager : public engine::Component {
  public:
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    bool IsRewardedVideoReady();
    void ShowRewardedVideo(std::function<void()> earned, std::function<void()> cancelled);
};

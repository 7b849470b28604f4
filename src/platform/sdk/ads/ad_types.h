#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {
struct ImageData;
}

namespace engine::ads {

class AdUnit;

// How the house network behaves; the defaults are those of a healthy network.
struct NetworkSettings {
    float fillRate = 1.0f;         // chance that a load finds an advert, in [0, 1]
    float loadLatency = 1.0f;      // seconds from a load to its answer
    float showFailureRate = 0.0f;  // chance that showing a loaded advert fails, in [0, 1]
    float adLength = 5.0f;         // seconds of an interstitial's countdown and a rewarded timer
};

// What a load asks for. The house network serves every request alike.
struct AdRequest {};

enum class AdSize { Banner };  // the standard 320 x 50 banner
enum class AdPosition { Bottom, Top };

enum class AdErrorCode {
    InternalError = 0,
    InvalidRequest = 1,  // no unit id, or the network was not initialised
    NetworkError = 2,
    NoFill = 3,          // no advert to serve
    NotReady = 4,        // shown before it loaded
    AlreadyShowing = 5,  // another full-screen advert is on screen
    ShowFailed = 6,
};

struct AdError {
    AdErrorCode code = AdErrorCode::InternalError;
    std::string message;
};

struct Reward {
    std::string type;
    double amount = 0;
};

enum class AdEventType {
    Loaded,
    FailedToLoad,
    Opening,  // a full-screen advert is on screen
    FailedToShow,
    Closed,
    EarnedReward,
    LeavingApplication,  // never raised by the house network: its adverts lead nowhere else
};

// One event, as a handler receives it. `sender` is valid for the duration of the call.
struct AdEvent {
    AdEventType type;
    AdUnit* sender = nullptr;
    AdError error;  // FailedToLoad, FailedToShow
    Reward reward;  // EarnedReward
};

using AdEventHandler = std::function<void(const AdEvent&)>;

// The handlers an advert object reports to. They run on the network's worker thread, never
// inside a frame: a handler must not touch the scene and should only record what happened.
struct AdEvents {
    AdEventHandler loaded;
    AdEventHandler failedToLoad;
    AdEventHandler opening;
    AdEventHandler failedToShow;
    AdEventHandler closed;
    AdEventHandler earnedReward;
    AdEventHandler leavingApplication;
};

// One advert the house network can serve: the application's own art and words.
struct HouseAd {
    std::string headline;                      // "Stage 4 awaits!"
    std::string tagline;                       // a line under it
    std::string callToAction;                  // the button's text
    std::shared_ptr<const ImageData> picture;  // may be null
    glm::vec4 colour{0.98f, 0.55f, 0.2f, 1};   // the theme of its panel and button
};

}  // namespace engine::ads

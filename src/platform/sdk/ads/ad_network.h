#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdk/ads/ad_types.h"
#include "platform/sdk/ads/ad_units.h"
#include "platform/sdk/ads/clocked_worker.h"

namespace engine::ads {

// The house advert network: the desktop's advertising SDK. It serves the application's own
// adverts (setHouseAds) to the advert objects of ad_units.h, answers loads after a latency,
// fails loads (no fill) and shows by rates, and reports every event on its worker thread.
// Its timers run on the clock the frame publishes (the engine's unscaled time), so a headless
// run plays an advert in a blink and a window in real time. Draws of chance come from a
// generator per unit id seeded by the run's seed: the same calls give the same answers.
//
// One network belongs to one run (AdsModule owns it). Every member is safe from any thread
// unless it says otherwise.
class AdNetwork {
  public:
    explicit AdNetwork(uint64_t seed);
    // Stops the worker; must not be the worker's own last reference (stop() first).
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // Starts the SDK for an application. Without an application id it stays uninitialised
    // and every load fails (invalid request). The id is kept, never logged.
    void initialize(const std::string& appId, NetworkSettings settings = {});
    bool initialized() const;
    NetworkSettings settings() const;
    // House adverts carry no sound; the flag is kept for the application to read back.
    void setApplicationMuted(bool muted);
    bool applicationMuted() const;
    // The adverts the network serves from now on; with none, every load finds no fill.
    void setHouseAds(std::vector<HouseAd> ads);

    // The clock (main thread): the frame's unscaled time in seconds. Timers and latencies
    // count on it; the worker runs what became due.
    void publishClock(double now);
    double now() const { return worker_.now(); }
    // Blocks until the worker has delivered every event due by now. Not from a handler.
    void settle() { worker_.settle(); }
    // Events are delivered only during settle() (still on the worker thread): a run that
    // settles at each frame's start gets them in the same frames every time (headless).
    void setLockstep(bool on) { worker_.setLockstep(on); }
    // Stops the worker: no event is delivered after it. Not from a handler.
    void stop() { worker_.stop(); }

    // A full-screen advert on screen.
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        HouseAd creative;
        double start = 0;   // clock time it opened
        double length = 0;  // seconds of its countdown or timer
        // Seconds until the countdown or timer runs out (0 once it has) at clock time `now`.
        float remaining(double now) const;
        // The close button is there: a rewarded advert always, an interstitial once its
        // countdown has run out.
        bool closable(double now) const;
    };
    std::optional<Showing> fullScreen() const;
    // The banner on screen (loaded, shown, not hidden), if any.
    struct BannerShowing {
        HouseAd creative;
        AdPosition position = AdPosition::Bottom;
    };
    std::optional<BannerShowing> banner() const;
    // The player closes the full-screen advert now. False when none is on screen or it cannot
    // be closed yet.
    bool closeFullScreen();

  private:
    friend class AdUnit;
    friend class BannerView;
    friend class InterstitialAd;
    friend class RewardedAd;

    struct ShowRecord;

    void startLoad(AdUnit& unit);
    void finishLoad(std::weak_ptr<AdUnit> unit, uint64_t attempt, std::optional<HouseAd> ad,
                    AdError error);
    void startShow(AdUnit& unit);
    void grantReward(const std::shared_ptr<ShowRecord>& record);
    void setBannerShown(BannerView& banner, bool shown);
    void destroyUnit(AdUnit& unit);
    // Posts an event for `unit`, delivered at clock time `due` unless the unit is gone.
    void postEvent(double due, std::weak_ptr<AdUnit> unit, AdEventType type, AdError error = {},
                   Reward reward = {});
    void deliver(const std::weak_ptr<AdUnit>& unit, AdEvent event);
    // Uniform in [0, 1) from the unit id's generator. Lock held.
    double draw(const std::string& unitId);

    mutable std::mutex mutex_;
    uint64_t seed_;
    bool initialized_ = false;
    std::string appId_;
    NetworkSettings settings_;
    bool muted_ = false;
    std::vector<HouseAd> houseAds_;
    std::unordered_map<std::string, std::mt19937_64> dice_;
    std::shared_ptr<ShowRecord> showing_;  // the full-screen advert on screen
    std::weak_ptr<AdUnit> banner_;         // the banner shown last
    ClockedWorker worker_;                 // last: its thread stops before the rest goes
};

}  // namespace engine::ads

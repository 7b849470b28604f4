#pragma once

#include <memory>
#include <string>

#include "platform/sdk/ads/ad_types.h"

namespace engine::ads {

class AdNetwork;

enum class AdFormat { Banner, Interstitial, Rewarded };

// One advert object of an advert unit, shaped like a phone SDK's: created for a unit id,
// connected to its handlers, loaded asynchronously, then shown. Its events come from the
// network's worker thread (see AdEvents). Objects are made with the formats' create() and
// held by shared pointer; any thread may call them.
class AdUnit : public std::enable_shared_from_this<AdUnit> {
  public:
    virtual ~AdUnit();
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;

    const std::string& unitId() const { return unitId_; }
    AdFormat format() const { return format_; }

    // The handlers of this object's events from now on; connect before loading.
    void connect(AdEvents events);
    // Asks the network for an advert. The answer (loaded, or failed to load with a reason)
    // comes after the network's load latency. Ignored while a load is under way; a loaded
    // advert that has not been shown is replaced.
    void load(const AdRequest& request);
    // Loaded and not yet shown.
    bool isLoaded() const;
    // Disconnects the handlers. When it returns, no handler of this object runs or will run
    // (called from a handler: none after that handler). Called by the destructor. A caller
    // must not hold a lock that a handler takes.
    void destroy();

  protected:
    AdUnit(std::shared_ptr<AdNetwork> network, std::string unitId, AdFormat format);
    AdNetwork& network() const { return *network_; }

  private:
    friend class AdNetwork;
    enum class State { Idle, Loading, Loaded, Shown, Destroyed };

    std::shared_ptr<AdNetwork> network_;
    std::string unitId_;
    AdFormat format_;
    // Guarded by the network's lock.
    State state_ = State::Idle;
    uint64_t attempt_ = 0;  // loads started; an answer for an earlier one is dropped
    AdEvents events_;
    HouseAd creative_;
    bool bannerShown_ = true;  // a banner appears once loaded, unless hidden
};

// A strip at the top or bottom of the screen, on screen while loaded and not hidden. Taps
// on it do not reach the game.
class BannerView : public AdUnit {
  public:
    static std::shared_ptr<BannerView> create(std::shared_ptr<AdNetwork> network,
                                              std::string unitId, AdSize size, AdPosition position);
    void show();
    void hide();
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

  private:
    BannerView(std::shared_ptr<AdNetwork> network, std::string unitId, AdSize size,
               AdPosition position);
    AdSize size_;
    AdPosition position_;
};

// A full-screen advert with a countdown; it can be closed once the countdown has run out.
// Events: opening when it is on screen, closed when the player closed it, failed to show.
class InterstitialAd : public AdUnit {
  public:
    static std::shared_ptr<InterstitialAd> create(std::shared_ptr<AdNetwork> network,
                                                  std::string unitId);
    // Shows the loaded advert over everything. Not loaded, or another full-screen advert on
    // screen: failed to show.
    void show();

  private:
    InterstitialAd(std::shared_ptr<AdNetwork> network, std::string unitId);
};

// A full-screen advert with a timer: earned reward when the timer runs out while it is on
// screen (before closed), closed when the player closed it, early or not.
class RewardedAd : public AdUnit {
  public:
    static std::shared_ptr<RewardedAd> create(std::shared_ptr<AdNetwork> network,
                                              std::string unitId);
    void show();

  private:
    RewardedAd(std::shared_ptr<AdNetwork> network, std::string unitId);
};

}  // namespace engine::ads

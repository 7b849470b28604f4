/*
 * Gives the three advert formats their public calls. Loading, showing, hiding and destroying are
 * passed on to the shared AdNetwork, while the unit holds the identity and the state that the
 * network works on. That state is guarded by the network's mutex, so a unit has no lock of its
 * own. The usual order is create, connect, load, then show.
 */
#include "platform/sdk/ads/ad_units.h"

#include <utility>

#include "platform/sdk/ads/ad_network.h"

namespace engine::ads {

AdUnit::AdUnit(std::shared_ptr<AdNetwork> network, std::string unitId, AdFormat format)
    : network_(std::move(network)), unitId_(std::move(unitId)), format_(format) {}

AdUnit::~AdUnit() {
    // The derived part is already gone and shared_from_this() no longer works here, so destroyUnit
    // has to manage with the AdUnit part alone. It must also accept a unit that was destroyed
    // before.
    destroy();
}

void AdUnit::connect(AdEvents events) {
    std::lock_guard lock(network_->mutex_);
    // Handlers connected after destroy() are dropped, which keeps its promise that none will run.
    if (state_ != State::Destroyed) events_ = std::move(events);
}

void AdUnit::load(const AdRequest&) {
    network_->startLoad(*this);
}

bool AdUnit::isLoaded() const {
    std::lock_guard lock(network_->mutex_);
    // True only for this moment: another thread may show or reload the advert before the caller
    // acts.
    return state_ == State::Loaded;
}

void AdUnit::destroy() {
    network_->destroyUnit(*this);
}

std::shared_ptr<BannerView> BannerView::create(std::shared_ptr<AdNetwork> network,
                                               std::string unitId, AdSize size,
                                               AdPosition position) {
    // make_shared cannot reach the private constructor.
    return std::shared_ptr<BannerView>(
        new BannerView(std::move(network), std::move(unitId), size, position));
}

BannerView::BannerView(std::shared_ptr<AdNetwork> network, std::string unitId, AdSize size,
                       AdPosition position)
    : AdUnit(std::move(network), std::move(unitId), AdFormat::Banner),
      size_(size),
      position_(position) {}

void BannerView::show() {
    // Needed only after hide(), as bannerShown_ starts out true.
    network().setBannerShown(*this, true);
}

void BannerView::hide() {
    network().setBannerShown(*this, false);
}

std::shared_ptr<InterstitialAd> InterstitialAd::create(std::shared_ptr<AdNetwork> network,
                                                       std::string unitId) {
    return std::shared_ptr<InterstitialAd>(
        new InterstitialAd(std::move(network), std::move(unitId)));
}

InterstitialAd::InterstitialAd(std::shared_ptr<AdNetwork> network, std::string unitId)
    : AdUnit(std::move(network), std::move(unitId), AdFormat::Interstitial) {}

void InterstitialAd::show() {
    network().startShow(*this);
}

std::shared_ptr<RewardedAd> RewardedAd::create(std::shared_ptr<AdNetwork> network,
                                               std::string unitId) {
    return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(network), std::move(unitId)));
}

RewardedAd::RewardedAd(std::shared_ptr<AdNetwork> network, std::string unitId)
    : AdUnit(std::move(network), std::move(unitId), AdFormat::Rewarded) {}

void RewardedAd::show() {
    network().startShow(*this);
}

}  // namespace engine::ads

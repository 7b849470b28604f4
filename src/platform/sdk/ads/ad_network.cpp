/*
 * Serves the application's own adverts to advert units, simulating load latency, missing fill and
 * failed shows. Chance is drawn when a load or show is requested; the outcome then travels as a
 * job on the clocked worker, due at a time on the published clock, and ends in the unit's handler.
 * One mutex guards the network's settings together with the units' state, and it is released
 * before a handler runs. Jobs hold units weakly, so a unit that is gone by the due time gets no
 * event.
 */
#include "platform/sdk/ads/ad_network.h"

#include <algorithm>
#include <utility>

namespace engine::ads {

// A full-screen advert from show to close. The reward is decided against the close time,
// not against which thread got there first: a close at or after the timer's end earns it.
struct AdNetwork::ShowRecord {
    // Held weakly, so an advert on screen or a pending reward timer does not keep its unit alive.
    std::weak_ptr<AdUnit> unit;
    Showing showing;
    // Empty while the advert is still on screen. The reward timer shares this record and reads the
    // value after the network has let go of it.
    std::optional<double> closedAt;
};

namespace {

// FNV-1a: a stable hash, so a unit id draws the same numbers on every machine.
uint64_t hashText(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    // The unsigned type keeps bytes above 127 from being sign-extended, which would make the hash
    // depend on the platform's char.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

float AdNetwork::Showing::remaining(double now) const {
    // With start 10 and length 5, this gives 3 at clock time 12 and 0 at 20.
    return float(std::max(0.0, start + length - now));
}

bool AdNetwork::Showing::closable(double now) const {
    return format == AdFormat::Rewarded || remaining(now) <= 0;
}

AdNetwork::AdNetwork(uint64_t seed) : seed_(seed) {}

AdNetwork::~AdNetwork() {
    worker_.stop();
}

void AdNetwork::initialize(const std::string& appId, NetworkSettings settings) {
    std::lock_guard lock(mutex_);
    appId_ = appId;
    initialized_ = !appId.empty();
    // Later code relies on these ranges: draws are compared directly with the rates, and a
    // negative latency or length would put a job's due time before the request.
    settings.fillRate = std::clamp(settings.fillRate, 0.0f, 1.0f);
    settings.showFailureRate = std::clamp(settings.showFailureRate, 0.0f, 1.0f);
    settings.loadLatency = std::max(settings.loadLatency, 0.0f);
    settings.adLength = std::max(settings.adLength, 0.0f);
    settings_ = settings;
}

bool AdNetwork::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

NetworkSettings AdNetwork::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void AdNetwork::setApplicationMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

bool AdNetwork::applicationMuted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

void AdNetwork::setHouseAds(std::vector<HouseAd> ads) {
    std::lock_guard lock(mutex_);
    houseAds_ = std::move(ads);
}

void AdNetwork::publishClock(double now) {
    worker_.publish(now);
}

// Creates the unit id's generator on first use. Separate generators keep one unit's draws from
// shifting the sequence of another.
double AdNetwork::draw(const std::string& unitId) {
    auto it = dice_.find(unitId);
    if (it == dice_.end())
        it = dice_.emplace(unitId, std::mt19937_64(seed_ ^ hashText(unitId))).first;
    return std::uniform_real_distribution<double>(0.0, 1.0)(it->second);
}

// Settles the result at request time and defers only its arrival, so the draws follow the order of
// calls, not the timing of the worker.
void AdNetwork::startLoad(AdUnit& unit) {
    std::optional<HouseAd> ad;
    AdError error;
    uint64_t attempt = 0;
    double due = 0;
    {
        std::lock_guard lock(mutex_);
        if (unit.state_ == AdUnit::State::Loading || unit.state_ == AdUnit::State::Destroyed)
            return;
        unit.state_ = AdUnit::State::Loading;
        attempt = ++unit.attempt_;
        due = worker_.now() + settings_.loadLatency;
        if (!initialized_) {
            error = {AdErrorCode::InvalidRequest, "The advertising SDK has not been initialised."};
        } else if (unit.unitId_.empty()) {
            error = {AdErrorCode::InvalidRequest, "The advert unit id is missing."};
        } else if (houseAds_.empty() || draw(unit.unitId_) >= settings_.fillRate) {
            // Draws lie below 1, so a rate of 1 always fills and a rate of 0 never does. With no
            // house adverts the test stops early and uses up no draw.
            error = {AdErrorCode::NoFill, "No fill."};
        } else {
            // With three adverts, a draw of 0.7 gives 2.1 and picks index 2. The min below guards
            // against a draw that rounds up to 1.
            const auto pick = size_t(draw(unit.unitId_) * double(houseAds_.size()));
            ad = houseAds_[std::min(pick, houseAds_.size() - 1)];
        }
    }
    std::weak_ptr<AdUnit> weak = unit.weak_from_this();
    worker_.post(due, [this, weak, attempt, ad = std::move(ad), error]() mutable {
        finishLoad(weak, attempt, std::move(ad), std::move(error));
    });
}

void AdNetwork::finishLoad(std::weak_ptr<AdUnit> weak, uint64_t attempt, std::optional<HouseAd> ad,
                           AdError error) {
    const std::shared_ptr<AdUnit> unit = weak.lock();
    if (!unit) return;
    const bool loaded = ad.has_value();
    {
        std::lock_guard lock(mutex_);
        // A result counts only for the attempt that asked for it; a unit destroyed while waiting
        // gets neither a state change nor an event.
        if (unit->attempt_ != attempt || unit->state_ != AdUnit::State::Loading) return;
        // Failure returns the unit to Idle, from which it can be loaded again.
        unit->state_ = loaded ? AdUnit::State::Loaded : AdUnit::State::Idle;
        if (loaded) unit->creative_ = std::move(*ad);
        // A banner comes on screen when it loads unless it was hidden.
        if (loaded && unit->format_ == AdFormat::Banner && unit->bannerShown_) banner_ = weak;
    }
    // Must come after the lock is released, since deliver takes the same non-recursive mutex.
    if (loaded)
        deliver(weak, {AdEventType::Loaded, nullptr, {}, {}});
    else
        deliver(weak, {AdEventType::FailedToLoad, nullptr, std::move(error), {}});
}

// Events are posted, not delivered directly, because the lock is held here and handlers belong on
// the worker thread.
void AdNetwork::startShow(AdUnit& unit) {
    std::weak_ptr<AdUnit> weak = unit.weak_from_this();
    std::lock_guard lock(mutex_);
    const double now = worker_.now();
    if (unit.state_ != AdUnit::State::Loaded) {
        if (unit.state_ != AdUnit::State::Destroyed)
            postEvent(now, weak, AdEventType::FailedToShow,
                      {AdErrorCode::NotReady, "The advert has not been loaded."});
        return;
    }
    // The unit stays Loaded here, so it can still be shown once the other advert closes.
    if (showing_) {
        postEvent(now, weak, AdEventType::FailedToShow,
                  {AdErrorCode::AlreadyShowing, "Another advert is on screen."});
        return;
    }
    // A shown advert is used up, whether it reached the screen or not.
    unit.state_ = AdUnit::State::Shown;
    if (draw(unit.unitId_) < settings_.showFailureRate) {
        postEvent(now, weak, AdEventType::FailedToShow,
                  {AdErrorCode::ShowFailed, "The advert could not be shown."});
        return;
    }
    auto record = std::make_shared<ShowRecord>();
    record->unit = weak;
    record->showing = {unit.format_, unit.creative_, now, settings_.adLength};
    showing_ = record;
    postEvent(now, weak, AdEventType::Opening);
    if (unit.format_ == AdFormat::Rewarded)
        worker_.post(now + settings_.adLength, [this, record] { grantReward(record); });
}

// Runs when the timer ends. With start 10 and length 5, a close at 12 earns nothing, while a close
// at 15, or none yet, earns the reward.
void AdNetwork::grantReward(const std::shared_ptr<ShowRecord>& record) {
    {
        std::lock_guard lock(mutex_);
        const double end = record->showing.start + record->showing.length;
        if (record->closedAt && *record->closedAt < end) return;
    }
    deliver(record->unit, {AdEventType::EarnedReward, nullptr, {}, {"reward", 1}});
}

bool AdNetwork::closeFullScreen() {
    std::lock_guard lock(mutex_);
    const double now = worker_.now();
    if (!showing_ || !showing_->showing.closable(now)) return false;
    // Set before the network drops its reference below: a pending reward timer still holds the
    // record and judges by this time.
    showing_->closedAt = now;
    postEvent(now, showing_->unit, AdEventType::Closed);
    showing_.reset();
    return true;
}

std::optional<AdNetwork::Showing> AdNetwork::fullScreen() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    return showing_->showing;
}

std::optional<AdNetwork::BannerShowing> AdNetwork::banner() const {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<AdUnit> unit = banner_.lock();
    // The remembered banner may be hidden, not yet loaded or destroyed while its object lives on,
    // so its state is checked at each query.
    if (!unit || unit->state_ != AdUnit::State::Loaded || !unit->bannerShown_) return std::nullopt;
    return BannerShowing{unit->creative_, static_cast<const BannerView&>(*unit).position()};
}

void AdNetwork::setBannerShown(BannerView& banner, bool shown) {
    std::lock_guard lock(mutex_);
    banner.bannerShown_ = shown;
    // Hiding leaves the reference in place, as banner() filters on the flag. Showing makes this
    // the current banner, replacing any other.
    if (shown) banner_ = banner.weak_from_this();
}

// Clearing the handlers under the lock means later deliveries find nothing to call. The wait
// happens outside the lock, because the running job may need the mutex to finish.
void AdNetwork::destroyUnit(AdUnit& unit) {
    {
        std::lock_guard lock(mutex_);
        unit.state_ = AdUnit::State::Destroyed;
        unit.events_ = {};
    }
    // A handler that was handed out before the line above may still be running.
    worker_.waitForRunningJob();
}

void AdNetwork::postEvent(double due, std::weak_ptr<AdUnit> unit, AdEventType type, AdError error,
                          Reward reward) {
    worker_.post(due, [this, unit = std::move(unit), type, error = std::move(error),
                       reward = std::move(reward)]() mutable {
        deliver(unit, {type, nullptr, std::move(error), std::move(reward)});
    });
}

// Copies the handler under the lock and calls it without, so a handler may call back into the
// network, for example to load the next advert.
void AdNetwork::deliver(const std::weak_ptr<AdUnit>& weak, AdEvent event) {
    const std::shared_ptr<AdUnit> unit = weak.lock();
    if (!unit) return;
    AdEventHandler handler;
    {
        std::lock_guard lock(mutex_);
        const AdEvents& e = unit->events_;
        switch (event.type) {
            case AdEventType::Loaded:
                handler = e.loaded;
                break;
            case AdEventType::FailedToLoad:
                handler = e.failedToLoad;
                break;
            case AdEventType::Opening:
                handler = e.opening;
                break;
            case AdEventType::FailedToShow:
                handler = e.failedToShow;
                break;
            case AdEventType::Closed:
                handler = e.closed;
                break;
            case AdEventType::EarnedReward:
                handler = e.earnedReward;
                break;
            case AdEventType::LeavingApplication:
                handler = e.leavingApplication;
                break;
        }
    }
    // The sender is a raw pointer; the local shared pointer keeps the unit alive until the handler
    // returns.
    event.sender = unit.get();
    if (handler) handler(event);
}

}  // namespace engine::ads

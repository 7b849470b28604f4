#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/ads/ad_network.h"

// A house network of its own with a clock the test moves, and a recorder of what an advert
// object's handlers received and on which thread.
struct AdRecorder {
    struct Seen {
        engine::ads::AdEventType type;
        engine::ads::AdErrorCode error;
        std::thread::id thread;
    };

    engine::ads::AdEvents events() {
        auto record = [this](const engine::ads::AdEvent& e) {
            std::lock_guard lock(mutex);
            seen.push_back({e.type, e.error.code, std::this_thread::get_id()});
        };
        return {record, record, record, record, record, record, record};
    }
    std::vector<engine::ads::AdEventType> types() const {
        std::lock_guard lock(mutex);
        std::vector<engine::ads::AdEventType> out;
        for (const Seen& s : seen) out.push_back(s.type);
        return out;
    }
    std::vector<Seen> all() const {
        std::lock_guard lock(mutex);
        return seen;
    }

    mutable std::mutex mutex;
    std::vector<Seen> seen;
};

inline engine::ads::HouseAd testHouseAd(std::string headline = "Stage 2 awaits!") {
    engine::ads::HouseAd ad;
    ad.headline = std::move(headline);
    ad.tagline = "Throw, bend, catch";
    ad.callToAction = "Play";
    return ad;
}

// A network started with `settings` and one house advert; `at(t)` moves its clock to t and
// waits for what became due.
struct TestNetwork {
    explicit TestNetwork(engine::ads::NetworkSettings settings = {}, uint64_t seed = 1)
        : network(std::make_shared<engine::ads::AdNetwork>(seed)) {
        network->initialize("test-app", settings);
        network->setHouseAds({testHouseAd()});
    }
    ~TestNetwork() { network->stop(); }
    void at(double t) {
        network->publishClock(t);
        network->settle();
    }
    std::shared_ptr<engine::ads::AdNetwork> network;
};

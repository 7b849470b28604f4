/*
 * Answers a start request with install data kept in a local JSON record. start() stores the key
 * and the started flag, then gives answerLater() a job that updates attribution.json and returns a
 * second function, which hands the result to the receivers on the named scene object. One mutex
 * guards the settings. The application id must be set before start(), which copies it.
 */
#include "platform/sdk/attribution.h"

#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/sdk_latency.h"
#include "platform/sdk/service_files.h"

namespace engine {
namespace {

struct AttributionState {
    std::mutex mutex;
    std::string devKey;
    std::string appId;
    bool debug = false;
    bool started = false;
};

AttributionState& attributionState() {
    static AttributionState s;
    return s;
}

void deliver(const std::string& objectName, const std::map<std::string, std::string>& data,
             const std::string& error) {
    // The answer comes later, when the engine or the object may be gone; it is then dropped
    // without a message.
    if (!Engine::exists()) return;
    GameObject* go = Engine::current().scene().find(objectName);
    if (!go) return;
    // Every receiver on the object is told, through one callback or the other: an empty error
    // means success.
    for (const auto& c : go->components())
        if (auto* r = dynamic_cast<AttributionReceiver*>(c.get()))
            error.empty() ? r->onConversionDataSuccess(data) : r->onConversionDataFail(error);
}

}  // namespace

void Attribution::setDevKey(std::string key) {
    std::lock_guard lock(attributionState().mutex);
    attributionState().devKey = std::move(key);
}

void Attribution::setIsDebug(bool debug) {
    std::lock_guard lock(attributionState().mutex);
    attributionState().debug = debug;
}

bool Attribution::isDebug() {
    std::lock_guard lock(attributionState().mutex);
    return attributionState().debug;
}

void Attribution::setAppId(std::string appId) {
    std::lock_guard lock(attributionState().mutex);
    attributionState().appId = std::move(appId);
}

bool Attribution::isStarted() {
    std::lock_guard lock(attributionState().mutex);
    return attributionState().started;
}

void Attribution::start(std::string devKey, std::string receiverObject) {
    std::string appId;
    {
        std::lock_guard lock(attributionState().mutex);
        attributionState().devKey = devKey;
        attributionState().started = true;
        // Copied under the lock, so the job uses the values as they were at start() and never
        // touches the shared state.
        appId = attributionState().appId;
    }
    answerLater([devKey, appId, receiverObject]() -> std::function<void()> {
        std::map<std::string, std::string> data;
        std::string error;
        // The first missing item decides the error, and in these cases the record is neither read
        // nor written.
        if (devKey.empty()) {
            error = "no developer key";
        } else if (appId.empty()) {
            error = "no application id";
        } else if (ServiceFiles::directory().empty()) {
            error = "nowhere to keep the install record";
        } else {
            nlohmann::json record = ServiceFiles::read("attribution.json");
            if (!record.is_object()) record = nlohmann::json::object();
            // Must be decided before install_time is filled in on the next line, or no launch
            // would count as the first.
            const bool first = !record.contains("install_time");
            if (first) record["install_time"] = ServiceFiles::utcNow();
            record["app_id"] = appId;
            // Counts the start() calls that get this far: a new record gives 0 + 1 = 1, the next
            // call 2.
            record["launch_count"] = record.value("launch_count", 0) + 1;
            ServiceFiles::write("attribution.json", record);
            data = {{"af_status", "Organic"},
                    {"is_first_launch", first ? "true" : "false"},
                    {"install_time", record["install_time"].get<std::string>()},
                    {"launch_count", std::to_string(record["launch_count"].get<int>())}};
        }
        return [receiverObject, data, error] { deliver(receiverObject, data, error); };
    });
}

}  // namespace engine

#pragma once

#include <map>
#include <string>

namespace engine {

// Scene components that take the attribution service's answers implement this; the service
// delivers to those on the object named at start().
class AttributionReceiver {
  public:
    virtual ~AttributionReceiver() = default;
    // How this install came about: "af_status" ("Organic"), "is_first_launch" ("true" or
    // "false"), "install_time" (ISO 8601 UTC), "launch_count".
    virtual void onConversionDataSuccess(const std::map<std::string, std::string>& data) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
};

// Install attribution, shaped like a phone SDK: a developer key, an application id, a debug
// switch, and a start call that answers asynchronously with the install's conversion data.
// The desktop binding keeps the install record (first launch time, launch count, application
// id) in attribution.json in the data directory; the key is kept in memory only. A desktop
// install has no campaign, so every install is organic. Main thread.
class Attribution {
  public:
    static void setDevKey(std::string key);
    static void setIsDebug(bool debug);
    static bool isDebug();
    static void setAppId(std::string appId);
    // Starts the service; after its latency the receiver components of the scene object named
    // `receiverObject` get the conversion data, or a failure (no developer key, no application
    // id, no data directory).
    static void start(std::string devKey, std::string receiverObject);
    static bool isStarted();
};

}  // namespace engine

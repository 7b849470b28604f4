#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One promoted game of the cross-promotion feed. Each field's name is its JSON key.
class B_App {
  public:
    int32_t Platform = 0;
    std::string Package;
    std::string Title;
    std::string Description;
    std::string URL;       // store page opened when the player taps the video
    std::string VideoURL;  // streamed by the video player

    int32_t AppPlatform() const { return Platform; }
    void SetAppPlatform(int32_t v) { Platform = v; }
    const std::string& AppPackage() const { return Package; }
    void SetAppPackage(std::string v) { Package = std::move(v); }
    const std::string& AppTitle() const { return Title; }
    void SetAppTitle(std::string v) { Title = std::move(v); }
    const std::string& AppDescription() const { return Description; }
    void SetAppDescription(std::string v) { Description = std::move(v); }
    const std::string& AppURL() const { return URL; }
    void SetAppURL(std::string v) { URL = std::move(v); }
};

// The cross-promotion feed: {"apps": [ B_App, ... ]}.
class B_Apps {
  public:
    std::vector<B_App> apps;

    const std::vector<B_App>& Apps() const { return apps; }

    // Reads the JSON text of a feed. Absent keys keep their defaults; anything else that
    // does not fit (not JSON, no "apps" list, an entry or a key of the wrong kind) fails
    // with the reason in `error` and leaves `out` unchanged.
    static bool Read(const std::string& text, B_Apps& out, std::string& error);
};

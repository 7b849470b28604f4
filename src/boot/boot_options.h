#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/scene_settings.h"
#include "platform/core/log.h"

// `--ads fill=F,latency=S,showfail=F,length=S`: the house advert network's settings for this
// run, in place of the scene's (each key may be left out).
struct AdsOverride {
    std::optional<float> fill;      // fill rate, 0..1
    std::optional<float> latency;   // load latency, seconds
    std::optional<float> showFail;  // show-failure rate, 0..1
    std::optional<float> length;    // advert length, seconds
};

// How the program was asked to run (the command line).
struct BootOptions {
    bool headless = false;  // no window, no sound device, fixed 1/30 s frames
    int frames = -1;        // stop after this many frames (-1: run until quit)
    std::optional<std::filesystem::path> dataDir;  // where saves go (default: XDG data dir)
    std::filesystem::path contentDir;              // game content (resources, data, scenes)
    uint64_t seed = 1;                             // the one seed of all of the game's randomness
    engine::LogLevel logLevel = engine::LogLevel::Info;
    std::string screenshot;  // write the last frame here as PNG, then exit
    int playStage = -1;      // play this stage as the saved one for this run
    bool autoplay = false;   // the autoplayer plays through the screens
    int autoplayStages = 0;  // with autoplay: stop after this many stages finished (0: no limit)
    std::vector<std::string> autoplayPlan;  // with autoplay: the decisions to take, in order
    bool physicsDebug = false;              // draw the physics shapes over the picture
    glm::ivec2 windowSize{540, 960};        // the window's size in points
    int grantGems = 0;                      // gems added to the saved record at start
    bool stats = false;                     // print the run's frame costs and start-up at exit
    AdsOverride ads;
    std::vector<SceneSetting> sceneSettings;  // --set: main-scene settings for this run
    // --show-reminder ID: show the scheduled reminder ID as a desktop notification and exit
    // (what the service manager's timer runs); 0: play.
    int showReminder = 0;
    // Run the start-up sequence, which builds the saved stage (tools and benchmarks that
    // drive stages themselves turn it off; not a command-line option).
    bool startUp = true;
    bool help = false;
    bool version = false;
};

// Parses the command line. False with an error text for unknown options or bad values.
bool parseBootOptions(int argc, const char* const* argv, BootOptions& out, std::string& error);
// Every option, one line each.
std::string bootUsage();
// "glimmet X.Y.Z", the project's version.
std::string versionText();
// Parses the value of --ads; false with an error text for an unknown key, a repeated key or a
// value out of range.
bool parseAdsOverride(std::string_view text, AdsOverride& out, std::string& error);
// The content folder: GLIMMET_CONTENT_DIR if set, else the one installed beside the program,
// else the one this build was made from.
std::filesystem::path defaultContentDir();

#pragma once

#include <string>

namespace engine {

// Device-wide settings and facts, as a phone engine exposes them. The settings belong to the
// run: every engine starts from the defaults.
class Application {
  public:
    // True in builds without NDEBUG (the developer build); tests may pretend the other kind
    // of build for the rest of the run.
    static bool isDebugBuild();
    static void overrideDebugBuild(bool debug);

    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    // Keeps the screen from dimming or sleeping while the game runs.
    static bool screenNeverSleeps();
    static void setScreenNeverSleeps(bool never);
    static int qualityLevel();
    static void setQualityLevel(int level);
    // Physical memory in megabytes (from /proc/meminfo); tests may pretend another size.
    static int systemMemoryMB();
    static void overrideSystemMemoryMB(int mb);

    // Asks the main loop to stop after the current frame.
    static void quit();
    static bool quitRequested();
    static void clearQuit();
};

}  // namespace engine

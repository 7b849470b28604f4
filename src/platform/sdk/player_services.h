#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The platform's sign-in and achievements, shaped like a phone's games service: asynchronous
// calls whose callbacks run on the main thread. The desktop binding signs in a local player
// profile (player.json in the data directory: an id made at the first sign-in and the
// user's name) and keeps achievement progress in achievements.json, a file of its own.
// An achievement that reaches 100 for the first time is announced with a desktop
// notification. Main thread.
class PlayerServices {
  public:
    struct Achievement {
        std::string id;
        double percentCompleted = 0;  // 0..100
        bool completed = false;
        std::string lastReported;  // ISO 8601 UTC
    };

    static bool isAuthenticated();
    // Signs the local player in; false when the profile cannot be read or made.
    static void authenticate(std::function<void(bool success)> callback);
    // The signed-in player's display name (empty before).
    static std::string playerName();
    // The achievements with progress so far; empty before any was reported or when not
    // signed in.
    static void loadAchievements(std::function<void(std::vector<Achievement>)> callback);
    // Raises an achievement's progress to `percent` (kept within 0..100; progress never goes
    // down). False when not signed in or when it could not be stored.
    static void reportProgress(std::string id, double percent,
                               std::function<void(bool success)> callback);
};

}  // namespace engine

#pragma once

#include <functional>
#include <string>

namespace engine {

// The social SDK, shaped like a phone's: an asynchronous initialisation that reports when it
// has finished, an app-activation event, and a report whenever the SDK's own screens cover
// the game or give it back (the game pauses meanwhile). The desktop binding keeps its record
// (application id, activations, the last one's time) in social.json in the data directory;
// its own screens are pages it opens in the desktop's browser. Main thread.
class Social {
  public:
    // The application id, a setting of the scene (without one, initialisation fails).
    static void setAppId(std::string appId);
    static bool isInitialized();
    // After the service's latency: isInitialized() is decided, then onInitComplete runs.
    // onVisibilityChanged(isGameShown) runs whenever the SDK's screens cover the game (false)
    // and when the game is back in front (true).
    static void init(std::function<void()> onInitComplete,
                     std::function<void(bool isGameShown)> onVisibilityChanged);
    // Counts one activation of the app in the record (asynchronously); nothing before init.
    static void activateApp();
    // Shows one of the SDK's pages (an http or https address) in the browser: the game is
    // reported hidden now and shown again once its window is back in front. False when the
    // page could not be opened (nothing is reported then).
    static bool openPage(const std::string& url);
    // Activations recorded so far (from the record).
    static int activations();
};

}  // namespace engine

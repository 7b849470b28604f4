/*
 * Keeps the social state for the current run and its lasting record in social.json. init and
 * activateApp change the record on service threads under recordMutex, while the state itself is
 * used on the main thread. init must have succeeded before activateApp counts anything. openPage
 * reports the game hidden, then starts a watcher that reports it shown again.
 */
#include "platform/sdk/social.h"

#include <atomic>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/net/main_thread.h"
#include "platform/net/opener.h"
#include "platform/net/service_threads.h"
#include "platform/sdk/sdk_latency.h"
#include "platform/sdk/service_files.h"

namespace engine {
namespace {

struct SocialState {
    std::string appId;
    bool initialized = false;
    uint64_t run = 0;  // the engine run the state belongs to
    std::function<void(bool)> visibility;
};

// Main-thread state; a new run starts it over.
SocialState& socialState() {
    static SocialState s;
    const uint64_t run = Engine::exists() ? Engine::runId() : 0;
    if (s.run != run) {
        // The application id is carried into the new run; the initialized flag and the callback
        // are dropped.
        const std::string appId = s.appId;
        s = SocialState{};
        s.appId = appId;
        s.run = run;
    }
    return s;
}

std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}

// Watches, once per frame, for the game's window to come back in front after a page.
void watchForReturn(bool sawBackground, uint64_t run) {
    // Being unpaused is not enough to report a return, since the browser may take a few frames to
    // come in front. The watcher first has to see a pause: readings of false, true, true, false
    // call visibility(true) at the fourth. Until then it posts itself again, and it ends silently
    // when the run does.
    MainThreadQueue::post([sawBackground, run] {
        if (!Engine::exists() || Engine::runId() != run) return;
        const bool paused = Engine::current().applicationPaused();
        if (sawBackground && !paused) {
            if (socialState().visibility) socialState().visibility(true);
            return;
        }
        watchForReturn(sawBackground || paused, run);
    });
}

}  // namespace

void Social::setAppId(std::string appId) {
    socialState().appId = std::move(appId);
}

bool Social::isInitialized() {
    return socialState().initialized;
}

void Social::init(std::function<void()> onInitComplete,
                  std::function<void(bool)> onVisibilityChanged) {
    SocialState& s = socialState();
    s.visibility = std::move(onVisibilityChanged);
    // Copied out because the worker must not touch the main thread's state.
    const std::string appId = s.appId;
    const uint64_t run = s.run;
    answerLater([appId, run, done = std::move(onInitComplete)]() -> std::function<void()> {
        bool ok = !appId.empty() && !ServiceFiles::directory().empty();
        if (ok) {
            // Held over the read and the write, so a concurrent activateApp cannot have its count
            // overwritten.
            std::lock_guard lock(recordMutex());
            nlohmann::json record = ServiceFiles::read("social.json");
            if (!record.is_object()) record = nlohmann::json::object();
            record["app_id"] = appId;
            ok = ServiceFiles::write("social.json", record);
        }
        return [ok, run, done] {
            if (!Engine::exists() || Engine::runId() != run) return;
            // Set before done runs, so the callback can already ask isInitialized.
            socialState().initialized = ok;
            if (done) done();
        };
    });
}

void Social::activateApp() {
    if (!isInitialized()) return;
    // Goes straight to a service thread, without answerLater's delay, as there is no answer to
    // deliver.
    ServiceThreads::run([](const std::atomic<bool>&) {
        std::lock_guard lock(recordMutex());
        nlohmann::json record = ServiceFiles::read("social.json");
        if (!record.is_object()) record = nlohmann::json::object();
        record["activations"] = record.value("activations", 0) + 1;
        record["last_activation"] = ServiceFiles::utcNow();
        ServiceFiles::write("social.json", record);
    });
}

bool Social::openPage(const std::string& url) {
    if (!Opener::open(url)) return false;
    SocialState& s = socialState();
    if (s.visibility) s.visibility(false);
    watchForReturn(false, s.run);
    return true;
}

int Social::activations() {
    // Reads the file on the calling thread, so an activation still waiting on its service thread
    // is not yet counted.
    std::lock_guard lock(recordMutex());
    const nlohmann::json record = ServiceFiles::read("social.json");
    return record.is_object() ? record.value("activations", 0) : 0;
}

}  // namespace engine

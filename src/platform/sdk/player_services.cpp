/*
 * Answers sign-in and achievement calls from two JSON files in the data directory. Each
 * asynchronous call captures the run id, does its file work through answerLater on a service
 * thread, and returns a closure that applies the result on the main thread, unless the run has
 * changed by then. The sign-in state is touched only outside that worker code and so has no lock,
 * while filesMutex covers the files. authenticate must have answered before loadAchievements or
 * reportProgress is called, because both take the signed-in flag at the moment of the call.
 */
#include "platform/sdk/player_services.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>

#include "platform/core/engine.h"
#include "platform/sdk/desktop_notify.h"
#include "platform/sdk/sdk_latency.h"
#include "platform/sdk/service_files.h"

namespace engine {
namespace {

constexpr const char* kProfile = "player.json";
constexpr const char* kAchievements = "achievements.json";

struct SignIn {
    uint64_t run = 0;
    bool authenticated = false;
    std::string name;
};

// State left from an earlier run is replaced on the first access in a new one, so a sign-in never
// carries over. Run id 0 stands for no engine.
SignIn& signIn() {
    static SignIn s;
    const uint64_t run = Engine::exists() ? Engine::runId() : 0;
    if (s.run != run) s = SignIn{run, false, {}};
    return s;
}

std::mutex& filesMutex() {
    static std::mutex m;
    return m;
}

std::string newPlayerId() {
    std::random_device device;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id = "local-";
    for (int i = 0; i < 16; ++i) id += "0123456789abcdef"[hex(device)];
    return id;
}

std::string userName() {
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "Player";
}

// The profile, made on first use; null when it cannot be kept.
nlohmann::json loadOrMakeProfile() {
    // Held across both the read and the write: two overlapping sign-ins could otherwise each find
    // no profile and make different ids.
    std::lock_guard lock(filesMutex());
    nlohmann::json p = ServiceFiles::read(kProfile);
    if (p.is_object() && p.contains("player_id") && p["player_id"].is_string()) return p;
    p = {{"player_id", newPlayerId()},
         {"display_name", userName()},
         {"created", ServiceFiles::utcNow()}};
    // A profile that could not be stored is not used, so authenticate then reports false instead
    // of handing out an id that would change next time.
    return ServiceFiles::write(kProfile, p) ? p : nlohmann::json(nullptr);
}

std::vector<PlayerServices::Achievement> readAchievements() {
    std::vector<PlayerServices::Achievement> out;
    const nlohmann::json doc = ServiceFiles::read(kAchievements);
    if (!doc.is_object()) return out;
    for (const auto& [id, a] : doc.items()) {
        if (!a.is_object()) continue;
        PlayerServices::Achievement entry;
        entry.id = id;
        const auto percent = a.value("percent_completed", 0.0);
        // The stored number is limited again on reading: 140 in the file is listed as 100 and so
        // counts as completed.
        entry.percentCompleted = std::clamp(percent, 0.0, 100.0);
        entry.completed = entry.percentCompleted >= 100.0;
        entry.lastReported = a.value("last_reported", std::string());
        out.push_back(entry);
    }
    return out;
}

bool onThisRun(uint64_t run) {
    return Engine::exists() && Engine::runId() == run;
}

}  // namespace

bool PlayerServices::isAuthenticated() {
    return signIn().authenticated;
}

std::string PlayerServices::playerName() {
    return signIn().name;
}

void PlayerServices::authenticate(std::function<void(bool)> callback) {
    const uint64_t run = signIn().run;
    answerLater([run, callback = std::move(callback)]() -> std::function<void()> {
        const nlohmann::json profile = loadOrMakeProfile();
        const bool ok = profile.is_object();
        const std::string name = ok ? profile.value("display_name", std::string()) : "";
        return [run, ok, name, callback] {
            if (!onThisRun(run)) return;
            signIn().authenticated = ok;
            signIn().name = name;
            if (callback) callback(ok);
        };
    });
}

void PlayerServices::loadAchievements(std::function<void(std::vector<Achievement>)> callback) {
    const uint64_t run = signIn().run;
    // Taken here because the worker below must not read the main thread's sign-in state.
    const bool signedIn = isAuthenticated();
    answerLater([run, signedIn, callback = std::move(callback)]() -> std::function<void()> {
        std::vector<Achievement> list;
        if (signedIn) {
            std::lock_guard lock(filesMutex());
            list = readAchievements();
        }
        return [run, list, callback] {
            if (onThisRun(run) && callback) callback(list);
        };
    });
}

void PlayerServices::reportProgress(std::string id, double percent,
                                    std::function<void(bool)> callback) {
    const uint64_t run = signIn().run;
    const bool signedIn = isAuthenticated();
    percent = std::clamp(percent, 0.0, 100.0);
    answerLater(
        [run, signedIn, id, percent, callback = std::move(callback)]() -> std::function<void()> {
            bool ok = false, unlocked = false;
            if (signedIn && !id.empty()) {
                // Every report rewrites the whole document, so the lock spans the read, the change
                // and the write; otherwise two reports on different ids could lose one of them.
                std::lock_guard lock(filesMutex());
                nlohmann::json doc = ServiceFiles::read(kAchievements);
                if (!doc.is_object()) doc = nlohmann::json::object();
                nlohmann::json& a = doc[id];
                if (!a.is_object()) a = nlohmann::json::object();
                const double before = std::clamp(a.value("percent_completed", 0.0), 0.0, 100.0);
                // With 60 stored, a report of 40 leaves 60 and a report of 80 raises it to 80.
                const double now = std::max(before, percent);
                a["percent_completed"] = now;
                a["last_reported"] = ServiceFiles::utcNow();
                // The "unlocked" key marks the first arrival at 100, so reporting 100 again
                // updates last_reported but announces nothing.
                if (now >= 100.0 && !a.contains("unlocked")) {
                    a["unlocked"] = a["last_reported"];
                    unlocked = true;
                }
                ok = ServiceFiles::write(kAchievements, doc);
            }
            // Announced after the lock is released, and only once the key is stored; after a
            // failed write a later report can still announce it.
            if (ok && unlocked) showDesktopNotification("Achievement unlocked", id);
            return [run, ok, callback] {
                if (onThisRun(run) && callback) callback(ok);
            };
        });
}

}  // namespace engine

/*
 * Appends each event to a local file as a JSON line and, once an endpoint is set, also queues it
 * for posting in batches. send() writes and queues under one mutex. flushLocked() turns the queue
 * into a single request and gives it to a service thread, or performs it on the calling thread
 * when the sink is destroyed.
 */
#include "platform/sdk/analytics_file_sink.h"

#include <atomic>
#include <fstream>
#include <memory>

#include "platform/core/log.h"
#include "platform/net/http_client.h"
#include "platform/net/service_threads.h"
#include "platform/sdk/service_files.h"

namespace engine {
namespace {

// One line per run about undelivered batches, whichever sink or thread notices first.
std::atomic<bool>& toldOffline() {
    static std::atomic<bool> told{false};
    return told;
}

HttpRequest batchRequest(const Analytics::Settings& settings, std::string body) {
    HttpRequest r;
    r.url = settings.endpoint;
    r.method = "POST";
    r.body = std::move(body);
    r.headers = {"Content-Type: application/json", "X-Game-Key: " + settings.gameKey};
    r.connectTimeout = std::chrono::milliseconds(3000);
    r.totalTimeout = std::chrono::milliseconds(10000);
    r.maxBodyBytes = 64 * 1024;
    return r;
}

void deliver(const HttpRequest& request, size_t events, const std::atomic<bool>* stop) {
    const HttpResponse response = Http::perform(request, stop);
    // exchange() returns the old value, so when several deliveries fail at once only one of them
    // logs. A success leaves the flag alone.
    if (!response.ok && !toldOffline().exchange(true))
        logInfo("analytics: " + std::to_string(events) + " events not delivered (" +
                response.error + "); they stay in the local file");
}

}  // namespace

AnalyticsFileSink::AnalyticsFileSink(std::filesystem::path file) : file_(std::move(file)) {
    toldOffline() = false;
}

AnalyticsFileSink::~AnalyticsFileSink() {
    std::lock_guard lock(mutex_);
    // Blocking, so the last batch has been tried before the members go away.
    flushLocked(true);
}

nlohmann::json AnalyticsFileSink::toJson(const Analytics::Event& e, const std::string& time) {
    nlohmann::json j;
    if (e.kind == Analytics::Event::Kind::Progression) {
        j["kind"] = "progression";
        j["status"] = Analytics::statusName(e.status);
        j["level"] = e.level;
        j["score"] = e.score;
    } else {
        j["kind"] = "design";
        j["name"] = e.name;
        j["value"] = e.value ? nlohmann::json(*e.value) : nlohmann::json(nullptr);
    }
    j["time"] = time;
    return j;
}

void AnalyticsFileSink::send(const Analytics::Event& event) {
    // Stamped and built once, before the lock, so the file and the batch carry the same time.
    const nlohmann::json line = toJson(event, ServiceFiles::utcNow());
    std::lock_guard lock(mutex_);
    {
        std::ofstream out(file_, std::ios::app | std::ios::binary);
        out << line.dump() << '\n';
        if (!out && !warnedFile_) {
            warnedFile_ = true;
            logWarning("analytics: cannot write " + file_.string());
        }
    }
    // Events sent before an endpoint is known stay in the file and are not posted later.
    if (settings_.endpoint.empty()) return;
    if (queued_.empty()) firstQueued_ = std::chrono::steady_clock::now();
    queued_.push_back(line);
    // Tested as events arrive, with the wait counted from the first one queued. With the defaults
    // the 20th event flushes, and so does a third event that comes 31 s after the first.
    if (queued_.size() >= batchSize || std::chrono::steady_clock::now() - firstQueued_ >= batchWait)
        flushLocked(false);
}

void AnalyticsFileSink::configure(const Analytics::Settings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

void AnalyticsFileSink::flushLocked(bool blocking) {
    if (queued_.empty() || settings_.endpoint.empty()) return;
    const size_t events = queued_.size();
    HttpRequest request = batchRequest(settings_, nlohmann::json(queued_).dump());
    // The request now holds the batch, so the next event starts a new queue and a new wait.
    queued_.clear();
    if (blocking) {
        request.connectTimeout = std::chrono::milliseconds(1000);
        request.totalTimeout = std::chrono::milliseconds(2000);
        deliver(request, events, nullptr);
        return;
    }
    // The job owns its request and refers to nothing in the sink, so it may outlive it.
    ServiceThreads::run([request = std::move(request), events](const std::atomic<bool>& stop) {
        deliver(request, events, &stop);
    });
}

}  // namespace engine

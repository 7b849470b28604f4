#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sdk/analytics.h"

namespace engine {

// The desktop's analytics service: every event is appended at once as one JSON line to a
// file (analytics.jsonl in the data directory):
//   {"kind":"progression","status":"start","level":"1","score":0,"time":"2024-...Z"}
//   {"kind":"design","name":"Click Watch Rewarded Ads Rewind","value":null,"time":"..."}
// Once configured with an endpoint, events are also sent there in batches (a JSON array per
// POST, off the main thread, the game key in an "X-Game-Key" header). A batch that cannot be
// delivered (offline, server error) is dropped with one information line per run: the file
// keeps every event anyway.
class AnalyticsFileSink : public Analytics::Sink {
  public:
    explicit AnalyticsFileSink(std::filesystem::path file);
    // Sends what is still queued (with short timeouts) when an endpoint is set.
    ~AnalyticsFileSink() override;

    void send(const Analytics::Event& event) override;
    void configure(const Analytics::Settings& settings) override;

    // Events per batch, and the longest an event waits for a batch to fill.
    size_t batchSize = 20;
    std::chrono::seconds batchWait{30};

    const std::filesystem::path& file() const { return file_; }
    // The line written for an event at that time.
    static nlohmann::json toJson(const Analytics::Event& event, const std::string& time);

  private:
    void flushLocked(bool blocking);

    std::filesystem::path file_;
    std::mutex mutex_;
    Analytics::Settings settings_;
    std::vector<nlohmann::json> queued_;
    std::chrono::steady_clock::time_point firstQueued_;
    bool warnedFile_ = false;
};

}  // namespace engine

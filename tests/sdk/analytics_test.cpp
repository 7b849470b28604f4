// The desktop analytics service: every event a JSON line in its file, and batches POSTed to
// the configured endpoint off the caller's thread; an unreachable endpoint costs one log line
// and no event of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "platform/core/log.h"
#include "platform/net/service_threads.h"
#include "platform/sdk/analytics.h"
#include "platform/sdk/analytics_file_sink.h"

namespace {

using engine::Analytics;

// A collector endpoint that keeps every batch it is sent.
class Collector {
  public:
    Collector() {
        // Runs on a server thread. Batch and key are stored under one lock, so equal indexes in
        // the two lists belong to the same request.
        server.http.Post("/collect", [this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(m_);
            batches_.push_back(nlohmann::json::parse(req.body));
            keys_.push_back(req.get_header_value("X-Game-Key"));
            cv_.notify_all();
        });
        server.start();
    }
    // Waits (without a deadline that could fail a slow build) until n batches came.
    std::vector<nlohmann::json> waitFor(size_t n) {
        std::unique_lock lock(m_);
        // The condition is checked before sleeping, so batches that came before the call are not
        // missed. If fewer than n ever come, the test hangs here.
        cv_.wait(lock, [&] { return batches_.size() >= n; });
        // A copy made under the lock, so the caller can read it while further batches arrive.
        return batches_;
    }
    std::vector<std::string> keys() {
        std::lock_guard lock(m_);
        return keys_;
    }
    LoopbackServer server;

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<nlohmann::json> batches_;
    std::vector<std::string> keys_;
};

class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side apart.
        dir = std::filesystem::temp_directory_path() /
              ("glimmet-analytics-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, as old lines would spoil
        // the counts.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The order matters: dropping the sink can still send a last batch, the service threads
        // are stopped after that, and the directory goes when nothing uses it.
        Analytics::setSink(nullptr);
        engine::ServiceThreads::stopAll();
        std::filesystem::remove_all(dir);
    }
    // Analytics owns the sink; the returned pointer is good only until the sink is replaced or
    // removed. Call it before the first event, so that the batch size applies from the start.
    engine::AnalyticsFileSink* install(size_t batchSize) {
        auto* sink = Analytics::install(
            std::make_unique<engine::AnalyticsFileSink>(dir / "analytics.jsonl"));
        sink->batchSize = batchSize;
        return sink;
    }
    // Parsing throws on a line that is not complete JSON, so a half-written event fails the test
    // here.
    std::vector<nlohmann::json> fileLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    std::filesystem::path dir;
};

TEST_F(AnalyticsTest, EveryEventIsALineOfItsKindAndAFullBatchReachesTheEndpoint) {
    Collector collector;
    install(3);
    // Goes to the file only: four lines are written, but the batch starts with the event after
    // initialize.
    Analytics::progression(Analytics::Progression::Start, "1", 0);  // before the service starts
    Analytics::initialize({collector.server.url("/collect"), "key-123"});
    Analytics::progression(Analytics::Progression::Complete, "1", 2);
    Analytics::design("Click Watch Rewarded Ads Rewind");
    Analytics::design("Click Watch Rewarded Ads Claim", 3.0f);

    const auto lines = fileLines();
    // Stops the test on a wrong count, since the loop below indexes expected, which has four
    // entries, by line number.
    ASSERT_EQ(lines.size(), 4u);
    struct Expected {
        const char* kind;
        const char* field;  // status or name
        nlohmann::json value;
    };
    // The value matters for design events only; the nulls in the progression rows are not
    // compared.
    const Expected expected[] = {
        {"progression", "start", nullptr},
        {"progression", "complete", nullptr},
        {"design", "Click Watch Rewarded Ads Rewind", nullptr},
        {"design", "Click Watch Rewarded Ads Claim", 3.0},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].dump());
        const nlohmann::json& l = lines[i];
        EXPECT_EQ(l["kind"], expected[i].kind);
        EXPECT_TRUE(l["time"].is_string() && l["time"].get<std::string>().ends_with("Z"));
        if (l["kind"] == "progression") {
            EXPECT_EQ(l["status"], expected[i].field);
            EXPECT_EQ(l["level"], "1");
        } else {
            EXPECT_EQ(l["name"], expected[i].field);
            // An event without a value carries an explicit null: reading a constant JSON object by
            // key requires the key to exist.
            EXPECT_EQ(l["value"], expected[i].value);
        }
    }
    EXPECT_EQ(lines[1]["score"], 2);

    // The three events after the start form one batch, in order, with the game's key.
    const auto batches = collector.waitFor(1);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_TRUE(batches[0].is_array());
    ASSERT_EQ(batches[0].size(), 3u);
    EXPECT_EQ(batches[0][0], lines[1]);
    EXPECT_EQ(batches[0][2], lines[3]);
    // One key in the list also shows that there was a single request.
    EXPECT_EQ(collector.keys(), std::vector<std::string>{"key-123"});
}

TEST_F(AnalyticsTest, WhatIsQueuedAtTheEndIsSentAsALastBatch) {
    Collector collector;
    // Two events never fill a batch of 20, so only removing the sink can send them.
    install(20);
    Analytics::initialize({collector.server.url("/collect"), "k"});
    Analytics::design("a");
    Analytics::design("b");
    Analytics::setSink(nullptr);
    const auto batches = collector.waitFor(1);
    ASSERT_EQ(batches[0].size(), 2u);
    EXPECT_EQ(batches[0][1]["name"], "b");
}

TEST_F(AnalyticsTest, AnUnreachableEndpointCostsOneLogLineAndNoEventOfTheFile) {
    std::string closed;
    {
        // Starting a server and letting it go yields a well-formed address on a port that was just
        // given up, so connecting is refused and does not hang.
        LoopbackServer gone;
        gone.start();
        closed = gone.url("/collect");
    }  // nothing listens there any more
    std::mutex m;
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, std::string_view l) {
        // Delivery fails on service threads, so log lines may arrive from several threads at once.
        std::lock_guard lock(m);
        lines.emplace_back(l);
    });
    // Six events in batches of two make three failed deliveries, enough to show that only the
    // first is logged.
    install(2);
    Analytics::initialize({closed, "secret-key"});
    for (int i = 0; i < 6; ++i) Analytics::design("event " + std::to_string(i));
    // The three batches are refused at once; wait for their threads to give up.
    while (engine::ServiceThreads::running() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Analytics::setSink(nullptr);
    // The log sink refers to the local mutex and list, so it has to be removed before they go out
    // of scope.
    engine::setLogSink({});

    // The file does not depend on delivery: all six events are there.
    EXPECT_EQ(fileLines().size(), 6u);
    EXPECT_EQ(lines.size(), 1u);
    for (const std::string& l : lines) {
        EXPECT_NE(l.find("not delivered"), std::string::npos) << l;
        EXPECT_EQ(l.find("secret-key"), std::string::npos) << "the key is never logged";
        EXPECT_EQ(l.find("127.0.0.1"), std::string::npos) << "nor the endpoint";
    }
}

}  // namespace

// The HTTP client against a loopback server: what counts as a good answer, the limits, and
// that a waiting download never holds up the frame loop.
#include <gtest/gtest.h>
#include <chrono>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "loopback_server.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/net/http_client.h"

namespace {

engine::HttpRequest req(std::string url) {
    engine::HttpRequest r;
    r.url = std::move(url);
    return r;
}

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.http.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hello " + req.get_param_value("plt"), "text/plain");
        });
        server.http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        server.http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string((1 << 20) + 1, 'x'), "text/plain");
        });
        server.http.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1 << 20, 'x'), "text/plain");
        });
        server.http.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/loop");
        });
        server.http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok?plt=2");
        });
        server.http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Key") + ":" + req.body, "text/plain");
        });
        server.start();
    }
    LoopbackServer server;
};

TEST_F(HttpTest, AnswersAreGoodOnlyWhenWholeAndSuccessful) {
    struct Case {
        const char* path;
        bool ok;
        long status;
        const char* body;   // expected when ok
        const char* error;  // part of the error text otherwise
    };
    const Case cases[] = {
        {"/ok?plt=1", true, 200, "hello 1", ""},
        {"/moved", true, 200, "hello 2", ""},
        {"/exact", true, 200, nullptr, ""},
        {"/fail", false, 500, nullptr, "HTTP status 500"},
        {"/missing", false, 404, nullptr, "HTTP status 404"},
        {"/big", false, 200, nullptr, "body larger than 1048576 bytes"},
        {"/loop", false, 302, nullptr, "redirect"},
        {"/to-file", false, 302, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const engine::HttpResponse r = engine::Http::perform(req(server.url(c.path)));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        EXPECT_EQ(r.status, c.status);
        if (c.ok && c.body) {
            EXPECT_EQ(r.body, c.body);
        }
        if (!c.ok) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
        EXPECT_EQ(r.error.find("127.0.0.1"), std::string::npos) << "the address leaked";
    }
}

TEST_F(HttpTest, RefusesEverythingButHttpAndReportsUnreachableServers) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(url);
        const engine::HttpResponse r = engine::Http::perform(req(url));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.body.empty());
    }
    // Port 1 on the loopback has nobody listening.
    const engine::HttpResponse r = engine::Http::perform(req("http://127.0.0.1:1/feed"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(HttpTest, PostsCarryTheirHeadersAndBody) {
    engine::HttpRequest request = req(server.url("/echo"));
    request.method = "POST";
    request.body = "[1,2]";
    request.headers = {"X-Key: k1"};
    const engine::HttpResponse r = engine::Http::perform(request);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "k1:[1,2]");
}

class Host : public engine::Component {};

// The server holds its answer until the test lets it go: frames keep coming meanwhile, and
// the result shows up on the main thread, through a task, in a later frame.
TEST(HttpFrameTest, AWaitingDownloadNeverHoldsUpAFrame) {
    LoopbackServer server;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<int> asked{0};
    server.http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    server.start();

    engine::Engine engine;
    auto& host = engine.scene().createObject("host").addComponent<Host>();
    std::string seen;
    int resumedAt = -1;
    int frame = 0;
    engine::startTask(
        host, [](std::string url, std::string& out, int& at, int& frameNow) -> engine::Task {
            const engine::HttpOp op = engine::Http::send(req(url));
            co_await op;
            out = op.result().body;
            at = frameNow;
        }(server.url("/slow"), seen, resumedAt, frame));

    while (asked == 0) engine.frame(), ++frame;
    for (int i = 0; i < 30; ++i, ++frame) engine.frame();
    EXPECT_TRUE(seen.empty()) << "the answer cannot be there yet";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    const int released = frame;  // the first frame after the server's release
    // Frames run until the answer is taken (a loaded machine may keep the download thread
    // waiting for a while; the deadline only ends a broken run).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen.empty() && std::chrono::steady_clock::now() < deadline) engine.frame(), ++frame;
    EXPECT_EQ(seen, "late");
    EXPECT_GE(resumedAt, released);
}

// The run's end aborts a download still waiting for its server.
TEST(HttpFrameTest, EndingTheRunAbortsDownloadsInFlight) {
    LoopbackServer server;
    std::atomic<bool> done{false};
    server.http.Get("/never", [&](const httplib::Request&, httplib::Response& res) {
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("x", "text/plain");
    });
    server.start();
    bool called = false;
    {
        engine::Engine engine;
        engine::Http::send(req(server.url("/never")),
                           [&](const engine::HttpResponse&) { called = true; });
        engine.runFrames(3);
    }  // the engine's NetModule stops the download here; this would hang otherwise
    done = true;
    EXPECT_FALSE(called);
}

}  // namespace

// feedserver: serves the cross-promotion feed and its videos on 127.0.0.1.
//
//   feedserver --port PORT [--dir DIR] [--mode MODE] [--delay-ms N]
//
// GET /crosspromotion/serve_ads_video.php?pkg=...&plt=... answers DIR/feed.json with every
// "{BASE}" replaced by this server's address, so the video addresses point back here;
// GET /videos/NAME serves DIR/videos/NAME. MODE (or a path prefix /slow/, /error/,
// /truncated/, /garbage/ before "crosspromotion") changes how the feed is answered: slow
// (after --delay-ms, default 3000), error (HTTP 500), truncated (half the body, then the
// connection closes), garbage (bytes that are no JSON). GET /stats tells how many feed
// requests came and the last one's query. PORT 0 picks a free port; the first line printed
// is "listening on PORT".
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Set by main before any signal handler is installed, because a plain function used as a handler
// can capture nothing and has to reach the server through a global.
httplib::Server* gServer = nullptr;
// Tells a feed request that is sleeping in slow mode to give up its wait, so that shutdown need
// not sit through the rest of the delay.
std::atomic<bool> gStopping{false};

void onSignal(int) {
    gStopping = true;
    if (gServer) gServer->stop();
}

// False means the file could not be opened. An empty file still gives true, with `out` empty.
bool readWhole(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The search resumes behind the inserted text, so a `to` that contains `from` is not expanded
// again. `from` must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

int usage() {
    std::cerr << "usage: feedserver --port PORT [--dir DIR] [--mode normal|slow|error|truncated|"
                 "garbage] [--delay-ms N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Stays -1 when --port is not given, which the range check below turns into the usage message;
    // 0 is a valid request for any free port.
    int port = -1;
    std::filesystem::path dir = FEEDSERVER_DEFAULT_DIR;
    std::string mode = "normal";
    int delayMs = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options come strictly in pairs, so a last word without a value ends in the usage
        // message, whatever it is.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--port")
            port = std::atoi(value.c_str());
        else if (arg == "--dir")
            dir = value;
        else if (arg == "--mode")
            mode = value;
        else if (arg == "--delay-ms")
            delayMs = std::atoi(value.c_str());
        else
            return usage();
    }
    if (port < 0 || port > 65535) return usage();
    if (mode != "normal" && mode != "slow" && mode != "error" && mode != "truncated" &&
        mode != "garbage")
        return usage();

    httplib::Server server;
    gServer = &server;
    std::atomic<bool>& stopping = gStopping;
    // The server runs handlers on several threads, so the counter and the last query are read and
    // written only under this lock.
    std::mutex statsMutex;
    int feedRequests = 0;
    std::string lastQuery;
    // The handlers capture this by reference and are registered before the socket is bound. With
    // port 0 the real number is known only after binding, and they must see that one.
    int boundPort = port;

    server.Get(
        R"(/((slow|error|truncated|garbage)/)?crosspromotion/serve_ads_video\.php)",
        [&](const httplib::Request& req, httplib::Response& res) {
            // Group 2 is the bare word of the prefix: /slow/crosspromotion/... gives "slow".
            // Without a prefix the group is unmatched and --mode decides.
            const std::string how = req.matches[2].matched ? std::string(req.matches[2]) : mode;
            {
                // Counted before the mode is acted on, so error and garbage answers appear in
                // /stats too.
                std::lock_guard lock(statsMutex);
                ++feedRequests;
                const size_t q = req.target.find('?');
                lastQuery = q == std::string::npos ? "" : req.target.substr(q + 1);
            }
            std::cout << "GET " << req.target << " (" << how << ")" << std::endl;
            if (how == "error") {
                res.status = 500;
                res.set_content("server error", "text/plain");
                return;
            }
            if (how == "garbage") {
                // Sent with status 200 and a JSON type, so only parsing the body reveals that it
                // is no feed.
                res.set_content("\x01\x02<html>not a feed", "application/json");
                return;
            }
            // Sleeps in 20 ms steps, 150 of them for the default 3000, looking at the stop flag
            // before each; afterwards the feed is answered as in normal mode.
            if (how == "slow")
                for (int waited = 0; waited < delayMs && !stopping; waited += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::string feed;
            // Read anew for each request, so an edited feed.json takes effect without a restart.
            if (!readWhole(dir / "feed.json", feed)) {
                res.status = 404;
                return;
            }
            feed = replaceAll(feed, "{BASE}", "http://127.0.0.1:" + std::to_string(boundPort));
            if (how == "truncated") {
                const size_t full = feed.size();
                // The announced length is the full one. For 1000 bytes the first call writes 500,
                // and the next comes with offset 500 and returns false, which drops the
                // connection. The feed is captured by value because the provider runs after this
                // handler has returned.
                res.set_content_provider(
                    full, "application/json",
                    [feed, full](size_t offset, size_t, httplib::DataSink& sink) {
                        if (offset >= full / 2) return false;  // closes mid-body
                        sink.write(feed.data(), full / 2);
                        return true;
                    });
                return;
            }
            res.set_content(feed, "application/json");
        });
    server.Get(
        R"(/videos/([A-Za-z0-9_.-]+))", [&](const httplib::Request& req, httplib::Response& res) {
            std::string bytes;
            const std::string name = req.matches[1];
            // The pattern admits no slash and this test refuses "..", so the name stays an entry
            // of DIR/videos.
            if (name.find("..") != std::string::npos || !readWhole(dir / "videos" / name, bytes)) {
                res.status = 404;
                return;
            }
            const bool webm = name.size() > 5 && name.substr(name.size() - 5) == ".webm";
            res.set_content(bytes, webm ? "video/webm" : "video/mp4");
        });
    server.Get("/stats", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(statsMutex);
        res.set_content("{\"feedRequests\":" + std::to_string(feedRequests) + ",\"lastQuery\":\"" +
                            lastQuery + "\"}",
                        "application/json");
    });

    if (port == 0) {
        boundPort = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        boundPort = -1;
    }
    // Covers both ways of binding, as each leaves a value below 1 on failure.
    if (boundPort <= 0) {
        std::cerr << "feedserver: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Flushed by endl, so a program that started this one and reads its output through a pipe gets
    // the port at once.
    std::cout << "listening on " << boundPort << std::endl;
    // Blocks until stop() is called from the signal handler.
    server.listen_after_bind();
    stopping = true;
    return 0;
}

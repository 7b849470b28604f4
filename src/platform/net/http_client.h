#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/task/task.h"

namespace engine {

// One HTTP exchange. Only http and https addresses are fetched (redirects too); TLS peers
// and host names are always verified.
struct HttpRequest {
    std::string url;
    std::string method = "GET";        // "GET" or "POST"
    std::string body;                  // POST only
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{20000};
    size_t maxBodyBytes = size_t(1) << 20;  // a longer answer fails ("body too large")
    long maxRedirects = 3;
};

// What came back. ok: the exchange finished, the status is 2xx and the whole body arrived
// within the limit. error describes a failure without naming the address (addresses may be
// private settings).
struct HttpResponse {
    bool ok = false;
    long status = 0;  // 0 when no answer came
    std::string body;
    std::string error;
};

// A request in flight. Its result becomes visible on the main thread at the input point of a
// frame after the exchange finished (never during the frame that started it), so a task can
// wait for it without blocking any frame, however slow the server:
//
//     HttpOp op = Http::send({url});
//     co_await op;
//     if (op.result().ok) use(op.result().body);
class HttpOp {
  public:
    HttpOp() = default;

    bool valid() const { return bool(state_); }
    bool isDone() const { return state_ && state_->done; }
    // Only once isDone().
    const HttpResponse& result() const { return state_->response; }

    bool await_ready() const { return !state_ || isDone(); }
    void await_suspend(std::coroutine_handle<> h) const {
        auto state = state_;
        detail::suspendCurrent(h, {detail::WaitKind::Until, 0, [state] { return state->done; }});
    }
    const HttpResponse& await_resume() const { return result(); }

  private:
    friend class Http;
    struct State {
        bool done = false;  // main thread only
        HttpResponse response;
    };
    std::shared_ptr<State> state_;
};

// The HTTP client on libcurl. Exchanges run on service threads (ServiceThreads) and are
// aborted when the run ends; results come back through the MainThreadQueue, so a NetModule
// must be installed for them to arrive.
class Http {
  public:
    // Starts the exchange; onDone (optional) runs on the main thread with the result, just
    // before the op reads as done.
    static HttpOp send(HttpRequest request, std::function<void(const HttpResponse&)> onDone = {});
    // The exchange on the calling thread; stop (optional) aborts it when raised.
    static HttpResponse perform(const HttpRequest& request,
                                const std::atomic<bool>* stop = nullptr);
};

}  // namespace engine

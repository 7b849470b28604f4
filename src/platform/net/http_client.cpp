/*
 * Runs one HTTP exchange through libcurl's easy interface, on the calling thread or on a service
 * thread. perform sets up a handle, lets onBody gather the answer and onProgress watch the stop
 * flag, then turns libcurl's code and the HTTP status into a response. send wraps perform in a job
 * and posts the result to the main thread, where the op's shared state is filled in and marked
 * done.
 */
#include "platform/net/http_client.h"

#include "platform/net/curl_library.h"
#include "platform/net/main_thread.h"
#include "platform/net/service_threads.h"

namespace engine {
namespace {

struct Transfer {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stop = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before the append, so the body never grows past the limit: with a limit of 1000 and
    // 900 bytes held, a chunk of 100 fits and one of 101 aborts.
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<const Transfer*>(user);
    return t->stop && t->stop->load() ? 1 : 0;
}

}  // namespace

HttpResponse Http::perform(const HttpRequest& request, const std::atomic<bool>* stop) {
    HttpResponse out;
    if (request.method != "GET" && request.method != "POST") {
        out.error = "unsupported method " + request.method;
        return out;
    }
    const CurlLibrary* lib = curlLibrary(out.error);
    if (!lib) return out;
    CURL* curl = lib->easyInit();
    if (!curl) {
        out.error = "libcurl could not start";
        return out;
    }
    Transfer t;
    t.limit = request.maxBodyBytes;
    t.stop = stop;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = lib->slistAppend(headers, h.c_str());

    lib->easySetopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, request.maxRedirects);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    lib->easySetopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeout.count()));
    lib->easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_USERAGENT, "Glimmet/1");
    // Refuses early when the server announces a larger size; onBody catches answers that announce
    // none.
    lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &t);
    // libcurl calls the progress function only while NOPROGRESS is 0; otherwise the stop flag
    // would go unread during the transfer.
    lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easySetopt(curl, CURLOPT_XFERINFODATA, &t);
    if (headers) lib->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        lib->easySetopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy this body, so it must stay unchanged until easyPerform returns.
        // The explicit size below lets it contain null bytes.
        lib->easySetopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        lib->easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    const CURLcode code = lib->easyPerform(curl);
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    lib->slistFreeAll(headers);
    lib->easyCleanup(curl);

    // Tested first, because an abort by onBody arrives as CURLE_WRITE_ERROR and would otherwise
    // get libcurl's generic text.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        out.error = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        out.error = "aborted";
    } else if (code != CURLE_OK) {
        out.error = lib->easyStrerror(code);
    } else if (out.status < 200 || out.status > 299) {
        out.error = "HTTP status " + std::to_string(out.status);
    } else {
        out.ok = true;
    }
    // Handed over on failure as well, so a 404 keeps its page and an aborted transfer keeps what
    // had arrived.
    out.body = std::move(t.body);
    return out;
}

HttpOp Http::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    HttpOp op;
    op.state_ = std::make_shared<HttpOp::State>();
    // Shared with the job, so the exchange and onDone go on even if the caller drops the op.
    auto state = op.state_;
    ServiceThreads::run([state, request = std::move(request),
                         onDone = std::move(onDone)](const std::atomic<bool>& stop) mutable {
        HttpResponse response = perform(request, &stop);
        MainThreadQueue::post(
            [state, onDone = std::move(onDone), response = std::move(response)]() mutable {
                state->response = std::move(response);
                if (onDone) onDone(state->response);
                state->done = true;
            });
    });
    return op;
}

}  // namespace engine

#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/net/main_thread.h"
#include "platform/net/service_threads.h"

namespace engine {
namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stop = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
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
    initCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "libcurl could not start";
        return out;
    }
    Transfer t;
    t.limit = request.maxBodyBytes;
    t.stop = stop;
    curl_slist* headers = nullptr;
    for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Glimmet/1");
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        out.error = "body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        out.error = "aborted";
    } else if (code != CURLE_OK) {
        out.error = curl_easy_strerror(code);
    } else if (out.status < 200 || out.status > 299) {
        out.error = "HTTP status " + std::to_string(out.status);
    } else {
        out.ok = true;
    }
    out.body = std::move(t.body);
    return out;
}

HttpOp Http::send(HttpRequest request, std::function<void(const HttpResponse&)> onDone) {
    HttpOp op;
    op.state_ = std::make_shared<HttpOp::State>();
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

/*
 * Loads libcurl at run time and fills a table of function pointers that HTTP code calls through.
 * The first curlLibrary call runs loadCurl inside a function-local static, so the load and the
 * global init happen once even when threads race, and a failure is kept too: later calls report
 * the same reason without a retry.
 */
#include "platform/net/curl_library.h"

#include "platform/core/shared_library.h"

namespace engine {
namespace {

struct LoadedCurl {
    CurlLibrary api{};
    bool ok = false;
    std::string error;
};

LoadedCurl loadCurl() {
    LoadedCurl l;
    // Version 4 is libcurl's ABI since 2006.
    SharedLibrary lib("libcurl.so.4", "libcurl");
    CurlLibrary& a = l.api;
    decltype(&curl_global_init) globalInit = nullptr;
    l.ok = lib.take("curl_global_init", globalInit) && lib.take("curl_easy_init", a.easyInit) &&
           lib.take("curl_easy_setopt", a.easySetopt) &&
           lib.take("curl_easy_perform", a.easyPerform) &&
           lib.take("curl_easy_getinfo", a.easyGetinfo) &&
           lib.take("curl_easy_cleanup", a.easyCleanup) &&
           lib.take("curl_easy_strerror", a.easyStrerror) &&
           lib.take("curl_slist_append", a.slistAppend) &&
           lib.take("curl_slist_free_all", a.slistFreeAll);
    l.error = lib.error();
    // l.ok is tested first, so globalInit is called only after every lookup has succeeded.
    if (l.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.ok = false;
        l.error = "libcurl could not start";
    }
    // Kept loaded for the rest of the process, as libcurl's global state wants.
    return l;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string& error) {
    static const LoadedCurl loaded = loadCurl();
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine

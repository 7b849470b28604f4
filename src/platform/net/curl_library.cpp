#include "platform/net/curl_library.h"

#include <dlfcn.h>

namespace engine {
namespace {

struct LoadedCurl {
    CurlLibrary api{};
    bool ok = false;
    std::string error;
};

template <typename Fn>
bool takeCurl(void* handle, const char* name, Fn& out, std::string& error) {
    out = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (!out) error = std::string("libcurl has no ") + name;
    return out != nullptr;
}

LoadedCurl loadCurl() {
    LoadedCurl l;
    // Version 4 is libcurl's ABI since 2006.
    const char* file = "libcurl.so.4";
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        l.error = std::string("cannot load ") + file + (why ? std::string(": ") + why : "");
        return l;
    }
    CurlLibrary& a = l.api;
    std::string& e = l.error;
    decltype(&curl_global_init) globalInit = nullptr;
    l.ok = takeCurl(handle, "curl_global_init", globalInit, e) &&
           takeCurl(handle, "curl_easy_init", a.easyInit, e) &&
           takeCurl(handle, "curl_easy_setopt", a.easySetopt, e) &&
           takeCurl(handle, "curl_easy_perform", a.easyPerform, e) &&
           takeCurl(handle, "curl_easy_getinfo", a.easyGetinfo, e) &&
           takeCurl(handle, "curl_easy_cleanup", a.easyCleanup, e) &&
           takeCurl(handle, "curl_easy_strerror", a.easyStrerror, e) &&
           takeCurl(handle, "curl_slist_append", a.slistAppend, e) &&
           takeCurl(handle, "curl_slist_free_all", a.slistFreeAll, e);
    if (l.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.ok = false;
        e = "libcurl could not start";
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

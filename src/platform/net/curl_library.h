#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// libcurl's entry points, taken from the library at the first HTTP exchange. libcurl brings in
// some thirty other libraries (TLS, Kerberos, LDAP, SSH...) that take 5 MB once mapped and
// relocated; most runs send nothing over HTTP.
struct CurlLibrary {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// The library, loaded and globally initialised once (from any thread); null when it cannot be
// loaded or lacks an entry point, with the reason in `error`.
const CurlLibrary* curlLibrary(std::string& error);

}  // namespace engine

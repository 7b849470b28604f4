/*
 * Checks a web address and hands it to an external program as a single argument. open first asks
 * isOpenable, logs no more than the scheme of a refused address, and otherwise starts the program
 * named in a mutex-guarded slot, which setProgram may replace from another thread.
 */
#include "platform/net/opener.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/core/log.h"
#include "platform/net/child_process.h"

namespace engine {
namespace {

std::mutex& programMutex() {
    static std::mutex m;
    return m;
}

std::string& programSlot() {
    static std::string p = "xdg-open";
    return p;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               // Only the text is lowered, so the prefix must be given in lower case.
               return std::tolower(static_cast<unsigned char>(t)) == p;
           });
}

// The scheme for a log line: letters up to the first colon, or a note that there is none.
std::string schemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    // A colon past index 16 counts as no scheme, which keeps long text in front of a late colon
    // out of the log.
    if (colon == std::string_view::npos || colon == 0 || colon > 16) return "(no scheme)";
    std::string s(url.substr(0, colon + 1));
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '+' && c != '.' &&
            c != '-')
            c = '?';
    return s;
}

}  // namespace

bool Opener::isOpenable(std::string_view url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

void Opener::setProgram(std::string program) {
    std::lock_guard lock(programMutex());
    programSlot() = std::move(program);
}

std::string Opener::program() {
    std::lock_guard lock(programMutex());
    // The copy is made before the lock is released, so the caller holds no reference into the
    // slot.
    return programSlot();
}

bool Opener::open(std::string_view url) {
    if (!isOpenable(url)) {
        logWarning("not opening a " + schemeOf(url) + " address: only http and https open");
        return false;
    }
    return startProgram({program(), std::string(url)});
}

}  // namespace engine

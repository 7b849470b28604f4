#pragma once

#include <string>
#include <string_view>

namespace engine {

// Opens a web address (a store page, a site) in the desktop's browser through its opener,
// xdg-open, started directly with the address as its one argument: never through a shell,
// so nothing in the address is ever interpreted. Only http and https addresses open;
// anything else (file:, javascript:, a bare word) is refused with a log line.
class Opener {
  public:
    // True when the opener was started (it runs on by itself; its exit is collected on a
    // service thread). False, with a log line, when the address was refused or the opener
    // could not be started.
    static bool open(std::string_view url);
    // Whether the address may be opened: "http://" or "https://" (any case) and a host, with
    // no spaces or control characters.
    static bool isOpenable(std::string_view url);

    // The opener program, searched on PATH when it has no slash (default "xdg-open").
    static void setProgram(std::string program);
    static std::string program();
};

}  // namespace engine

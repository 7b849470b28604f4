#pragma once

// What the fuzz harnesses share: the entry point each defines, the shipped content folder, and
// an invariant check that stops the run (a fuzzer reports the input; a replay names it).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::filesystem::path contentDir() {
    if (const char* env = std::getenv("GLIMMET_CONTENT_DIR"); env && *env) return env;
    return GLIMMET_FUZZ_CONTENT_DIR;
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Engine log lines are expected for bad input; they would only slow the run down.
void silenceLog();

// A scratch folder of this run, `<base>/<name>-<pid>`, emptied now and removed when the run
// exits normally (a crashed run keeps it for a look).
std::filesystem::path scratchDir(const std::filesystem::path& base, std::string_view name);

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzz::broken(#condition, __FILE__, __LINE__))

class GameRuntime;

namespace fuzz {

// A headless run of the game over the shipped content, made once and kept for the whole run
// (saves go to a scratch folder). With `mainScene` the main scene is loaded, without going
// to play.
GameRuntime& game(bool mainScene);

}  // namespace fuzz

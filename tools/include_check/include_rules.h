#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The module boundaries of the source tree, as the build declares them:
//   - src/platform/<m>/ is the engine module <m>; its CMakeLists.txt names the modules it
//     builds on (glimmet_add_module(<m> ... MODULES a b ...)). A file of <m> includes only
//     headers of <m> and of the modules it builds on, directly or through them, and never a
//     game folder or boot.
//   - src/boot/ is the program's start-up; every other folder of src/ is game code, which
//     never includes boot.
// Includes inside comments and string literals (shader sources) are not includes.

struct Include {
    int line = 0;
    std::string path;
    bool quoted = false;  // "path" rather than <path>
};

// The #include directives of a C++ source text, in order.
std::vector<Include> scanIncludes(std::string_view text);

// One include that crosses a boundary: "src/platform/core/engine.h:7: <what is wrong>".
struct Violation {
    std::string file;  // relative to the folder that holds src/
    int line = 0;
    std::string problem;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + problem; }
};

// Checks every .h and .cpp file under srcRoot (the tree's src/ folder).
std::vector<Violation> checkIncludes(const std::filesystem::path& srcRoot);
